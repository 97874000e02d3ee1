// SceneFormat: the written layout of the JSON files under assets/ (scenes, prefabs,
// animation controllers, materials), so that a person can read a scene and a diff of it.
//
//   - A value is written on one line when it fits in the width (120 columns).
//   - Every object of a scene tree ("objects", "children") starts its own line, and so does
//     each element of an array holding two or more objects (one component a line), so the
//     line the loader reports for an object is that object's own line.
//   - An object too long for its line keeps its leading entries on the first line and
//     continues two columns in; an entry that itself breaks starts a new line, but the
//     last entry may open at the end of the first line ("children": [ after the name).
//   - An object whose every entry is an object (an "override" block, its component
//     types) is written one entry a line when it breaks.
//   - Arrays of numbers and strings stay on one line where they fit and are filled line
//     by line where they do not; closing brackets go at the end of the last element.
// Key order is kept as written.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace bp::tools {

constexpr int kLayoutWidth = 120;

std::string formatJson(const nlohmann::ordered_json& doc, int width = kLayoutWidth);

// Parses text and writes it in the layout; false with a message when it is not JSON.
bool formatText(const std::string& text, std::string& out, std::string& error, int width = kLayoutWidth);

}  // namespace bp::tools
