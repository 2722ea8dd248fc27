// The clean-up git commit gives a message before it records it.
#pragma once

#include <string>
#include <string_view>

// Returns message as `git commit --cleanup=whitespace` records it: every
// line loses its trailing white space (space, tab, CR, LF: git's own class,
// not the C locale's), leading and trailing empty lines are dropped, runs of
// empty lines become one, and every kept line ends in one '\n'. A message
// with nothing but white space comes out empty. Allocation failure throws
// std::bad_alloc.
std::string git_cleanup_message(std::string_view message);
