#pragma once
// Texts from the host that carry printf-like conversions (a write-in wrapper
// "%s", a heading "Write-in %d", a page number "Page %d of %d") are never
// handed to printf: a stray "%n" or "%s" from outside could read or write
// memory. They are expanded here instead, accepting only the conversions the
// caller names, in order.

#include <string>
#include <variant>
#include <vector>

// One value a pattern may take: text for "%s", a number for "%d".
using HostPatternValue = std::variant<std::string, long long>;

// Expands pattern with values, in order: "%s" takes the next value if it is
// text, "%d" the next value if it is a number, "%%" gives "%". A pattern with
// any other conversion, a conversion whose value is of the other kind, or
// more conversions than values is refused: the result is false and out is
// left as it was. A pattern may use fewer values than it is given.
bool ExpandHostPattern(const std::string& pattern, const std::vector<HostPatternValue>& values,
                       std::string& out);
