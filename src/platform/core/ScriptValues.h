// ScriptValues: the engine-wide values that scenario scripts and tests read by name
// ("time.scale", "prefs.unlockedLevels", "ads.log"), each registered by the system
// that owns it, so the driver needs no knowledge of who keeps what. A value is
// either a whole name or a prefix followed by a key ("prefs." + KEY); some can
// also be written. The Engine owns the table; a system that goes away before the
// engine removes what it added.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace bp {

class ScriptValues {
public:
    // `key` is what follows a prefix ("" for a whole name). On failure they return
    // false and say why in `error`.
    using Reader = std::function<bool(std::string_view key, Value& out, std::string& error)>;
    using Writer = std::function<bool(std::string_view key, const Value& value, std::string& error)>;

    // Adding a name or prefix that is already there replaces it (a replaced
    // preferences store publishes itself again).
    void add(std::string name, Reader read, Writer write = nullptr);
    void addPrefix(std::string prefix, Reader read, Writer write = nullptr);
    void remove(std::string_view nameOrPrefix);

    // Whether `name` is one of ours: a whole name, or a prefix with a key after it.
    bool has(std::string_view name) const;
    bool writable(std::string_view name) const;
    bool read(std::string_view name, Value& out, std::string& error) const;
    bool write(std::string_view name, const Value& value, std::string& error) const;

    // Whole names and prefixes ("prefs.KEY"), sorted, for messages.
    std::vector<std::string> names() const;

private:
    struct Entry {
        std::string name;
        bool prefix = false;
        Reader read;
        Writer write;
    };
    void put(Entry entry);
    // The entry for `name` and the key after its prefix; a whole name wins over a prefix.
    const Entry* find(std::string_view name, std::string_view& key) const;

    std::vector<Entry> entries_;
};

}  // namespace bp
