#pragma once
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"

namespace tarno {

// Rows of text too many for the window they belong in, shown in a window of
// their own over most of the screen, titled with `title` and where the view
// stands. Up, Down, PgUp, PgDn, Home and End move it; Esc or Enter closes it.
// Rows wider than the window are cut: the caller wraps them to pagerColumns.
inline constexpr int pagerColumns = 76;
inline constexpr int pagerRows = 20;
void showTextPages(Console& console, std::string_view title, std::span<const std::string> rows);

}  // namespace tarno
