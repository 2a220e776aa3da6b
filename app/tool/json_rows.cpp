/*
 * Parses the whole input, then takes the columns from the first object and puts the values of each
 * object under those names, whatever order they come in. looks_like_json only peeks, so the same
 * stream can be handed on to json_as_csv. The first error ends the conversion, and csv may then
 * hold the rows done so far, so the caller must look at the result before using it.
 */
#include "app/tool/json_rows.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "app/tool/record_writers.h"

namespace velmora::app::tool {

bool looks_like_json(std::istream& in) { return in.peek() == '['; }

std::string json_as_csv(std::istream& in, std::string& csv) {
    csv.clear();
    // The ordered kind keeps members as written; the plain one would sort the columns by name.
    nlohmann::ordered_json rows;
    try {
        rows = nlohmann::ordered_json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        return std::string("not JSON as export writes it (") + e.what() + ")";
    }
    if (!rows.is_array()) return "not a JSON array of objects, as export writes it";
    std::vector<std::string> names;
    if (!rows.empty() && rows[0].is_object())
        for (const auto& [name, value] : rows[0].items()) names.push_back(name);
    for (std::size_t i = 0; i < names.size(); ++i) csv += (i ? "," : "") + csv_cell(names[i]);
    csv += "\r\n";
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const auto& row = rows[n];
        const std::string which = "object " + std::to_string(n + 1);
        if (!row.is_object()) return which + " of the array is not an object";
        // A member that this object lacks leaves its cell empty, just as null does.
        std::vector<std::string> cells(names.size());
        for (const auto& [name, value] : row.items()) {
            std::size_t column = 0;
            while (column < names.size() && names[column] != name) ++column;
            if (column == names.size()) return which + " has \"" + name + "\", which the first object does not name";
            if (value.is_string()) cells[column] = value.get<std::string>();
            else if (value.is_number()) cells[column] = value.dump();
            else if (!value.is_null())
                return which + ": \"" + name + "\" is neither a string, a number nor null";
        }
        for (std::size_t i = 0; i < cells.size(); ++i) csv += (i ? "," : "") + csv_cell(cells[i]);
        csv += "\r\n";
    }
    return "";
}

}  // namespace velmora::app::tool
