#pragma once
// The JSON that export --format json writes, read back as the rows of a CSV
// text for the import: the first object's members name the columns.
#include <istream>
#include <string>

namespace velmora::app::tool {

// Whether the input starts as JSON does (an array), looked at without
// taking anything from it.
bool looks_like_json(std::istream& in);

// The array of objects as CSV text (a header row, then a row an object:
// strings as they are, numbers as written, null as an empty cell); "" or
// what is wrong with the JSON, naming the object.
std::string json_as_csv(std::istream& in, std::string& csv);

}  // namespace velmora::app::tool
