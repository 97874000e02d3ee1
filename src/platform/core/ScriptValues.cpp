/*
 * Keeps a table that maps value names to read and write callbacks, either for one exact name or
 * for a whole family sharing a prefix. Lookups by name go through find(), which picks the entry
 * and cuts out the key handed to its callback. Failures come back as false plus an error text.
 */
#include "platform/core/ScriptValues.h"

#include <algorithm>

namespace bp {

void ScriptValues::add(std::string name, Reader read, Writer write) {
    put(Entry{std::move(name), false, std::move(read), std::move(write)});
}

void ScriptValues::addPrefix(std::string prefix, Reader read, Writer write) {
    put(Entry{std::move(prefix), true, std::move(read), std::move(write)});
}

// Name and kind together identify an entry: adding the same pair again replaces its callbacks,
// while an exact name and a prefix with equal text coexist.
void ScriptValues::put(Entry entry) {
    for (Entry& e : entries_)
        if (e.name == entry.name && e.prefix == entry.prefix) { e = std::move(entry); return; }
    entries_.push_back(std::move(entry));
}

// Drops both kinds when an exact name and a prefix share this text; an unknown name changes
// nothing.
void ScriptValues::remove(std::string_view nameOrPrefix) {
    std::erase_if(entries_, [&](const Entry& e) { return e.name == nameOrPrefix; });
}

// An exact name beats any prefix, whatever the order of entries. The result points into entries_,
// so don't hold it across add or remove.
const ScriptValues::Entry* ScriptValues::find(std::string_view name, std::string_view& key) const {
    const Entry* best = nullptr;
    for (const Entry& e : entries_) {
        if (!e.prefix) {
            if (e.name == name) { key = {}; return &e; }
            continue;
        }
        // The longest prefix wins, and a prefix needs a key after it.
        if (name.size() > e.name.size() && name.starts_with(e.name) && (!best || e.name.size() > best->name.size()))
            best = &e;
    }
    // With prefixes "a." and "a.b.", the name "a.b.c" picks "a.b." and leaves key "c", a view into
    // the caller's name.
    if (best) key = name.substr(best->name.size());
    return best;
}

bool ScriptValues::has(std::string_view name) const {
    std::string_view key;
    return find(name, key) != nullptr;
}

bool ScriptValues::writable(std::string_view name) const {
    std::string_view key;
    const Entry* e = find(name, key);
    return e && e->write;
}

bool ScriptValues::read(std::string_view name, Value& out, std::string& error) const {
    std::string_view key;
    const Entry* e = find(name, key);
    if (!e) {
        error = "no value \"" + std::string(name) + "\"";
        return false;
    }
    return e->read(key, out, error);
}

bool ScriptValues::write(std::string_view name, const Value& value, std::string& error) const {
    std::string_view key;
    const Entry* e = find(name, key);
    if (!e) {
        error = "no value \"" + std::string(name) + "\"";
        return false;
    }
    // An entry added with an empty Writer is read-only.
    if (!e->write) {
        error = "that value cannot be written";
        return false;
    }
    return e->write(key, value, error);
}

std::vector<std::string> ScriptValues::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.prefix ? e.name + "KEY" : e.name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace bp
