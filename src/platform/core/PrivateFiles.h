// PrivateFiles: how the game writes into the player's data folder (the preferences,
// the log, the navigation cache). The folder is the player's own, so what the game
// makes there is too (folders 0700, files 0600), and nothing is written through a
// link someone left in it: a new file is always a fresh one, made with O_CREAT |
// O_EXCL | O_NOFOLLOW under a name no other run uses, then renamed over its target
// (a rename replaces a link at the target; it never writes through it).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace bp {

// Like `mkdir -p`, but the folders it creates are 0700 whatever the umask. Returns 0
// or the errno that stopped it (ENOTDIR when something on the way is not a folder).
int makePrivateFolders(const std::filesystem::path& dir);

// A new file `stem` + "-<pid>-<n>", mode 0600, open for writing: the first n whose
// name is free. A name already taken (a leftover, a planted link) is passed over, never
// opened. Returns the descriptor and sets `path`, or -1 with errno set.
int createFreshFile(const std::string& stem, std::string& path);

// Every byte to `fd`, through short writes and interruptions; false with errno set.
bool writeAll(int fd, std::string_view bytes);

// Writes `bytes` to a fresh file beside `target` and renames it over `target`, so the
// target is the old file or the new one, never a mix, and a link there is replaced,
// not followed. Returns 0 or the errno that stopped it (the fresh file is removed).
int replaceFile(const std::string& target, std::string_view bytes);

// `name` is "<stem>-<pid>-<n>", a fresh file that a process now gone (or this one, in
// an earlier write that failed to clean up) was writing when it was killed: one to
// remove. A running process's may be in the middle of its write.
bool isLeftoverOfEndedWrite(std::string_view name, std::string_view stem);

}  // namespace bp
