/*
 * Lays out JSON by a width limit: a value stays on one line if it may and fits, and is otherwise
 * broken up, its parts going through the same decision. formatText parses and reports errors,
 * formatJson runs a Writer over the document, and the helpers before it answer questions about
 * shape. The Writer tracks its current column and line count, and its choices rest on both, so all
 * output must pass through put() and newline(). Parsing into ordered_json keeps the keys in the
 * order of the source.
 */
#include "SceneFormat.h"

#include <string_view>

namespace bp::tools {

namespace {

using Json = nlohmann::ordered_json;

// Columns, not bytes: a UTF-8 continuation byte takes no column of its own.
int columns(std::string_view s) {
    int n = 0;
    // Continuation bytes have the form 10xxxxxx. An e with an acute accent is the bytes C3 A9, of
    // which only the first counts.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Dumping the key quotes and escapes it. The colon and space belong to its width, so name takes 8
// columns.
std::string keyText(const std::string& key) { return Json(key).dump() + ": "; }

// Builds the one-line form, with a space after each comma and colon. It serves for measuring as
// well as for output, so the width tested is the width written.
std::string inlineText(const Json& v) {
    if (v.is_array()) {
        std::string s = "[";
        for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + inlineText(v[i]);
        return s + "]";
    }
    if (v.is_object()) {
        std::string s = "{";
        bool first = true;
        for (const auto& [k, val] : v.items()) {
            s += (first ? "" : ", ") + keyText(k) + inlineText(val);
            first = false;
        }
        return s + "}";
    }
    return v.dump();
}

// Empty arrays and objects do not count: they are written as [] or {} and never broken.
bool isContainer(const Json& v) { return v.is_structured() && !v.empty(); }

bool holdsSceneObjects(std::string_view key) { return key == "objects" || key == "children"; }

// True when the value may not be written on one line whatever the width.
bool mustBreak(const Json& v, std::string_view key) {
    // Scene objects break even when there is just one. Elsewhere an array breaks from two
    // non-empty objects on: [{"a": 1}] may stay on one line, [{"a": 1}, {"b": 2}] may not. A
    // forced break deep inside forces every value around it to break too.
    if (v.is_array()) {
        if (v.empty()) return false;
        if (holdsSceneObjects(key)) return true;
        int objects = 0;
        for (const Json& e : v) {
            if (e.is_object() && !e.empty()) ++objects;
            if (mustBreak(e, {})) return true;
        }
        return objects >= 2;
    }
    if (v.is_object()) {
        for (const auto& [k, val] : v.items())
            if (mustBreak(val, k)) return true;
    }
    return false;
}

// An object of objects only: an override block or its component types.
bool isMap(const Json& v) {
    // {"PathMover": {"path": "road"}} is a map, while {"path": "road"} is not, because its value
    // is a string. One empty or plain value is enough to rule the whole object out.
    if (!v.is_object() || v.empty()) return false;
    for (const auto& [k, val] : v.items())
        if (!val.is_object() || val.empty()) return false;
    return true;
}

bool allScalars(const Json& v) {
    for (const Json& e : v)
        if (isContainer(e)) return false;
    return true;
}

// A broken value whose first element goes on a line of its own may open at the end of
// the line before it.
bool opensAtLineEnd(const Json& v) { return (v.is_array() && !allScalars(v)) || isMap(v); }

class Writer {
public:
    explicit Writer(int width) : width_(width) {}

    std::string take() { return std::move(out_); }

    // Writes v starting at the current column; `indent` is the indent of the line v
    // starts on and `trail` the columns that will follow it on its last line.
    void value(const Json& v, std::string_view key, int indent, int trail) {
        // Scalars and empty containers are written even when they pass the width, as there is
        // nowhere to break them.
        if (!isContainer(v)) return put(inlineText(v));
        const std::string s = inlineText(v);
        if (!mustBreak(v, key) && fits(columns(s) + trail)) return put(s);
        if (v.is_array()) array(v, indent, trail);
        else object(v, indent, trail);
    }

    void newline(int indent) {
        out_ += '\n';
        out_.append(static_cast<std::size_t>(indent), ' ');
        col_ = indent;
        ++lines_;
    }

private:
    bool fits(int cols) const { return col_ + cols <= width_; }

    // The text must hold no line break, since the column only grows here. Dumped strings meet this
    // because JSON escapes theirs.
    void put(std::string_view s) {
        out_ += s;
        col_ += columns(s);
    }

    void array(const Json& v, int indent, int trail) {
        put("[");
        const std::size_t n = v.size();
        if (allScalars(v)) {
            for (std::size_t i = 0; i < n; ++i) {
                const std::string s = inlineText(v[i]);
                // Columns that must still fit behind this item: a comma, or for the last one the
                // closing bracket and whatever the caller puts after it.
                const int after = i + 1 == n ? trail + 1 : 1;
                if (i > 0) {
                    // Fills lines like running text. At width 80 and column 76 a following 12 with
                    // its comma needs 1 + 2 + 1 = 4 columns and stays; from column 77 it would
                    // move down.
                    if (fits(1 + columns(s) + after)) put(" ");
                    else newline(indent + 2);
                }
                put(s);
                if (i + 1 < n) put(",");
            }
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                newline(indent + 2);
                // The closing bracket follows the last element on the same line, hence trail + 1.
                value(v[i], {}, indent + 2, i + 1 == n ? trail + 1 : 1);
                if (i + 1 < n) put(",");
            }
        }
        put("]");
    }

    // A map gets one pair a line. Any other object starts its first pair right behind the brace
    // and packs further pairs onto the line while they fit.
    void object(const Json& v, int indent, int trail) {
        put("{");
        const int firstLine = lines_;
        const bool map = isMap(v);
        const std::size_t n = v.size();
        std::size_t i = 0;
        bool previousBroke = false;
        for (const auto& [k, val] : v.items()) {
            const bool last = i + 1 == n;
            const int after = last ? trail + 1 : 1;
            const std::string key = keyText(k);
            int linesBefore = lines_;
            if (map) {
                newline(indent + 2);
                // Counted again after the line break, so that only breaks inside the value mark
                // the pair as broken.
                linesBefore = lines_;
                put(key);
                value(val, k, indent + 2, after);
            } else if (i == 0) {
                put(key);
                // The pair shares the brace's line, so its value keeps that line's indent instead
                // of going two deeper.
                value(val, k, indent, after);
            } else {
                const std::string s = inlineText(val);
                // Includes the space before the key. A pair on a new line has none, hence the - 1
                // below: with a key of 8, a value of 60 and a comma, width is 70, and at indent 0
                // the pair would end at column 2 + 69 = 71.
                const int width = 1 + columns(key) + columns(s) + after;
                const bool oneLine = !mustBreak(val, k);
                const bool fitsOnOwnLine = oneLine && indent + 2 + width - 1 <= width_;
                // Several override paths read best one a line, even where they would fit on one.
                const bool severalPaths = isMap(val) && val.size() >= 2;
                // Only the last pair, and only while the object is still on its first line, may
                // leave its bracket open at the line end; the space, key and bracket must fit
                // there.
                const bool mayOpenHere = lines_ == firstLine && last && opensAtLineEnd(val) && fits(1 + columns(key) + 1);
                // After a value that took several lines the next pair starts a new line, so it
                // cannot hide behind a closing bracket.
                if (!previousBroke && oneLine && fits(width)) {
                    put(" ");
                    put(key);
                    put(s);
                } else if (mayOpenHere && (severalPaths || !fitsOnOwnLine)) {
                    put(" ");
                    put(key);
                    value(val, k, indent, after);
                } else {
                    newline(indent + 2);
                    linesBefore = lines_;
                    put(key);
                    value(val, k, indent + 2, after);
                }
            }
            previousBroke = lines_ != linesBefore;  // the value itself took several lines
            if (!last) put(",");
            ++i;
        }
        put("}");
    }

    int width_;
    std::string out_;
    int col_ = 0;
    int lines_ = 0;
};

}  // namespace

std::string formatJson(const nlohmann::ordered_json& doc, int width) {
    Writer w(width);
    w.value(doc, {}, 0, 0);
    std::string out = w.take();
    out += '\n';
    return out;
}

// On failure `error` is set and `out` keeps its old content, because it is assigned only once
// formatting has succeeded.
bool formatText(const std::string& text, std::string& out, std::string& error, int width) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        error = std::string("not valid JSON: ") + e.what();
        return false;
    }
    try {
        out = formatJson(doc, width);
    } catch (const Json::type_error& e) {  // a string that is not UTF-8
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace bp::tools
