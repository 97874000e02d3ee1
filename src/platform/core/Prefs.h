// Prefs: the small key/value store for what the player keeps between runs
// (unlocked levels, currency, volume). Values are ints or 32-bit floats under
// UTF-8 keys, kept in one JSON file that is replaced whole on every save so a
// crash or power cut leaves either the old or the new file, never a mix.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

class Log;
class ScriptValues;

class Prefs {
public:
    // A store kept only in memory (tests, scenario scripts): save() succeeds and writes nothing.
    Prefs();
    // A store backed by the JSON file at `path`; a link there is followed to its file. A missing
    // file is an empty store. A file that was read but is not valid JSON or has the wrong shape
    // is renamed to "<file>.corrupt-<unix seconds>" (with "-2", "-3"... appended if that name is
    // taken), a warning naming both paths goes to `log`, and the store starts empty; if it cannot
    // be moved aside, save() tries again and refuses to write over it until it has been. A file
    // that cannot be read at all (no permission, a folder, a device or pipe, larger than
    // kMaxFileBytes) is reported, left exactly as it is and never saved over: the store starts
    // empty and every save() fails. Temp files that killed saves left beside the file, of
    // processes no longer running, are removed.
    explicit Prefs(std::string path, Log* log = nullptr);

    // Each getter returns the default when the key is absent or holds the other kind.
    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.f) const;
    // Setting a key of the other kind replaces it. A key that is not valid UTF-8, or a float
    // that is NaN or infinite, cannot be written to the file, so it is refused with a warning
    // and the store is left as it was.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    enum class Kind { Int, Float };
    // The unused member of an Entry is zero.
    struct Entry { Kind kind; int i; float f; };
    // nullptr when absent. The pointer is valid until the store is next changed.
    const Entry* find(std::string_view key) const;
    std::vector<std::string> keys() const;  // sorted bytewise

    // Commits the whole store to its file, atomically and durably: writes "<file>.tmp-<pid>"
    // beside it (creating missing folders with mode 0700), fsyncs it, renames it over the file
    // and fsyncs the folder. The file is the one `path` names, through any links, so a link
    // stays a link. The file has mode 0600. On failure returns false, writes an error
    // line to the log, removes the temp file and leaves the old file intact; the store stays
    // dirty. A memory-only store returns true.
    bool save();
    // Values changed since the last successful save or load. Setting a key to the value it
    // already holds is not a change.
    bool dirty() const { return dirty_; }
    // Empty for a memory-only store.
    const std::string& path() const { return path_; }
    // Why the file could not be read at start ("" when it was, or was absent): while this is
    // set nothing is saved over it.
    const std::string& refusedFile() const { return refusedFile_; }

    // A preferences file is a few hundred bytes; anything this big is not one.
    static constexpr std::size_t kMaxFileBytes = 1u << 20;

    // The per-user data folder's file: $XDG_DATA_HOME/brightpath/prefs.json, else
    // $HOME/.local/share/brightpath/prefs.json, else "./prefs.json". A relative or empty
    // XDG_DATA_HOME is ignored, as the XDG rules ask.
    static std::string defaultPath();

    // Makes "prefs.KEY" readable by scripts: the stored int or float, null when absent.
    void publishScriptValues(ScriptValues& values);

private:
    void load();
    void refuseFile(const std::string& reason);
    bool moveAside(const std::string& file, std::string_view reason);
    void set(std::string_view key, Entry entry);
    bool failSave(const std::string& what, int err, const std::string& tmp);

    std::map<std::string, Entry, std::less<>> entries_;
    std::string path_;
    Log* log_ = nullptr;
    bool dirty_ = false;
    // The file at path_ was not a preferences file and could not be moved aside; it must not be
    // overwritten until it has been.
    bool unreadFile_ = false;
    std::string refusedFile_;
};

// PrefsLock: one running game to a store. Two games on one preferences file would each
// save its own progress over the other's, the last to save winning, so a game holds an
// advisory lock (flock) on "<file>.lock" beside the store's file (through any links at
// its path, as save() writes) for as long as it runs. The system drops the lock when the
// process ends however it ends, so a crash leaves nothing to clear up. In a browser
// build flock does nothing and every take succeeds.
class PrefsLock {
public:
    enum class Result {
        Taken,          // `lock` holds it until destroyed
        HeldElsewhere,  // another process holds it; `message` names the file and, when
                        // it wrote it there, that process's id
        Unavailable,    // no lock file could be made (a read-only folder, a link at its
                        // name): `message` says why; the store can still be used, unlocked
    };
    static Result take(const std::string& prefsPath, std::unique_ptr<PrefsLock>& lock, std::string& message);
    ~PrefsLock();
    PrefsLock(const PrefsLock&) = delete;
    PrefsLock& operator=(const PrefsLock&) = delete;

private:
    explicit PrefsLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace bp
