/*
 * Folder names are exchanged on the Unicode side: after decoding for display, before encoding for
 * a path.
 */
#include "platform/shownpaths.h"

#include "platform/foldernames.h"
#include "platform/text1251.h"

QString ShownText(std::string_view text1251) { return WithRealFolderNames(ToQString(text1251)); }

std::string PathFromShown(const QString& path) { return FromQString(WithFolderStandIns(path)); }
