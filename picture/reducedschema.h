#pragma once
// The layout of the reduced pictures' store file, in the manner of MBTiles:
// a metadata table, one row a picture version, one row a level; and the
// statements the store runs on it (each compiled at opening, so a file of
// another layout is found at once).

#include <cstdint>

namespace ReducedSchema {

// "ZmlV": tells our file from any other SQLite file.
inline constexpr int64_t kApplicationId = 0x5A6D6C56;
// The layout below; another one is set aside, not read.
inline constexpr int64_t kLayoutVersion = 2;

inline constexpr const char* kSchema = R"(
CREATE TABLE metadata(name TEXT PRIMARY KEY, value TEXT);
INSERT INTO metadata VALUES('name', 'zemlevid reduced pictures'), ('format', 'rgb24'), ('version', '1');
CREATE TABLE pictures(id INTEGER PRIMARY KEY, device INTEGER NOT NULL, inode INTEGER NOT NULL,
  size INTEGER NOT NULL, modified_ns INTEGER NOT NULL, changed_ns INTEGER NOT NULL, levels INTEGER NOT NULL, bytes INTEGER NOT NULL,
  used INTEGER NOT NULL);
CREATE UNIQUE INDEX pictures_by_file ON pictures(device, inode, size, modified_ns, changed_ns);
CREATE INDEX pictures_by_use ON pictures(used);
CREATE TABLE levels(picture INTEGER NOT NULL, level INTEGER NOT NULL, width INTEGER NOT NULL,
  height INTEGER NOT NULL, pixels BLOB NOT NULL, PRIMARY KEY(picture, level));
)";

inline constexpr const char* kFind =
    "SELECT p.id, l.width, l.height, l.pixels FROM pictures p JOIN levels l ON l.picture = p.id"
    " AND l.level = min(?5, p.levels) WHERE p.device = ?1 AND p.inode = ?2 AND p.size = ?3 AND p.modified_ns = ?4"
    " AND p.changed_ns = ?6";
inline constexpr const char* kUse = "UPDATE pictures SET used = max(used, ?2) WHERE id = ?1";
inline constexpr const char* kVersions = "SELECT id, size, modified_ns, changed_ns FROM pictures WHERE device = ?1 AND inode = ?2";
inline constexpr const char* kAddPicture =
    "INSERT INTO pictures(device, inode, size, modified_ns, changed_ns, levels, bytes, used)"
    " VALUES(?1, ?2, ?3, ?4, ?8, ?5, ?6, ?7)";
inline constexpr const char* kAddLevel = "INSERT INTO levels(picture, level, width, height, pixels) VALUES(?1, ?2, ?3, ?4, ?5)";
inline constexpr const char* kDropLevels = "DELETE FROM levels WHERE picture = ?1";
inline constexpr const char* kDropPicture = "DELETE FROM pictures WHERE id = ?1";
inline constexpr const char* kOldest = "SELECT id, bytes FROM pictures ORDER BY used, id";
inline constexpr const char* kStoredBytes = "SELECT total(bytes) FROM pictures";

}  // namespace ReducedSchema
