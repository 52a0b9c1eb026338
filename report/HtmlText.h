#pragma once
// Text for the report page: escaping and the numbers as the page shows them.
#include <string>
#include <string_view>

class HtmlText {
public:
    // &, <, >, " and ' as entities: safe in element text and quoted attributes.
    static std::string escape(std::string_view s);
    // 12,345
    static std::string integer(long long n);
    // A fixed number of decimals, thousands grouped: 1,234.50
    static std::string number(double v, int decimals);
};
