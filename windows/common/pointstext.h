#pragma once
// How far a step button moves, in the words of its tooltip: "на 1 точку",
// "на 10 точек".

#include <QString>

QString PointsText(int step);
