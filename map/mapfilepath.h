#pragma once
// Where the map of a name is stored: "<program folder>/<name>.txt", and
// where the catalogue of maps is.

#include <string>

// The name is taken as Windows would take it: '\' separates folders, as '/'
// does, so opening and saving name the same file; '?' and '*' are letters
// of the name (the text-list store looks for the name as written first).
std::string MapFilePath(const std::string& name);

// The catalogue of maps: "<program folder>/Список карт.txt" (1251).
std::string CatalogueFilePath();
