#pragma once
// One chart of the report as inline SVG: vertical bars (grouped or stacked)
// or lines over categories, or horizontal stacked bars, with a titled axis
// of round ticks for the values and a legend. Every mark carries its
// value as a hover title; nothing on the page runs a script.
#include <string>
#include <vector>

class SvgChart {
public:
    enum class Style { Bars, StackedBars, Lines, HorizontalBars };
    struct Series {
        std::string name;
        std::vector<double> values;  // one per category; NaN: none (a gap in a line)
    };

    SvgChart(std::string id, Style style, std::string xAxis, std::string yAxis);
    SvgChart& categories(std::vector<std::string> labels);
    SvgChart& add(Series s);
    // Decimals of the values in hover titles (ticks choose their own);
    // counts (0 decimals) get whole-number ticks.
    SvgChart& decimals(int d);
    // Room for the row labels of horizontal bars, in characters.
    SvgChart& labelWidth(int chars);

    // The <svg> element; with no data it says so and draws no marks.
    std::string render() const;

    static const char* color(size_t series);
    // A round step that cuts [0, max] into about `ticks` parts; whole: a
    // whole number (counts).
    static double niceStep(double max, int ticks, bool whole);

private:
    std::string vertical() const;
    std::string horizontal() const;
    std::string legend(double width) const;
    double maxValue() const;

    std::string id_;
    Style style_;
    std::string xAxis_, yAxis_;
    std::vector<std::string> labels_;
    std::vector<Series> series_;
    int decimals_ = 0;
    int labelChars_ = 22;
};
