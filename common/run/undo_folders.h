#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/commit/plan_codec.h"
#include "common/platform/file_system.h"

namespace mero {

// The files a restore replaces wait, whole, in a folder of this sub-folder of the program
// folder, named by the local time of the restore, so that the restore can be undone; the
// undo keeps the restore's own files there in turn. One such folder is kept: the next
// restore or undo removes the older ones once it is done.
inline constexpr const char* kBeforeRestoreFolder = "Przed odtworzeniem";
// Beside the files kept: the names the restore (or the undo) put in place, one a line,
// also of those that had no earlier file there, which its undo removes.
inline constexpr const char* kRestoredListName = "Merolinta-odtworzone.txt";

// What a restore keeps for its undo: asked for at local time `stamp` ("2026-12-16_1530");
// `kept` gets the folder's name once the files the restore replaced are kept there.
struct UndoKeeping {
  std::string stamp;
  std::string kept = {};
};

// The folder of the undo folders of `program_dir`, ending in a separator.
std::string UndoFoldersDir(const std::string& program_dir);

// Makes the folder the files `names` replaces are kept in, with the list of `names`, for
// a replacement at local time `stamp` ("2026-12-16_1530"), and flushes the folder's
// entry: the replacement's plan then assembles it and gives it its name. Raises the IoError of the
// failing step, with nothing of it left.
KeepAside PrepareUndoFolder(const std::string& program_dir, const std::string& stamp,
                            const std::vector<std::string>& names, FileSystem& fs);

// Removes the folder `keep` assembles, with its list, after a replacement failed and put
// every file back. Silent.
void DropUndoAssembling(const std::string& program_dir, const KeepAside& keep, FileSystem& fs);

// The newest undo folder's name; nothing when there is none.
std::optional<std::string> LatestUndoFolder(const std::string& program_dir, FileSystem& fs);

// What the undo folder `name` kept: the names its list gives (every file there, for a
// folder without a readable list), each a bare name.
std::vector<std::string> KeptNames(const std::string& program_dir, const std::string& name,
                                   FileSystem& fs);

// Removes every undo folder but `keep` ("" for all), and the folder of them once it is
// empty. Silent: a folder that cannot go stays for the next run.
void DropOtherUndoFolders(const std::string& program_dir, const std::string& keep, FileSystem& fs);

// Settles what an interrupted restore or undo left of its undo folders, once no plan is
// left in `program_dir`: one being dropped is removed, and so is one being made, or a kept
// one, that holds nothing but its list (an undo took its files back). Silent.
void SettleUndoLeftovers(const std::string& program_dir, FileSystem& fs);

}  // namespace mero
