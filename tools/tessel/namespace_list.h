// The --namespaces list: numbers or canonical English namespace names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads "0,Help,Template talk" into namespace numbers, in their order,
// each once. A name is matched without regard to case, with '_' and ' '
// alike ("Main" is 0, "Image" 6 as in old wikis); a number may be any
// 32-bit integer, for a wiki's own namespaces. False with *problem naming
// the item that is neither.
bool parse_namespace_list(const std::string &text, std::vector<int32_t> *namespaces,
                          std::string *problem);
