/*
 * Draws line and bar charts as one SVG string each. Categories are set first, series are added
 * next, and render() then picks the vertical or the horizontal layout. Both layouts scale their
 * value axis with maxValue() and niceStep() and write the grid before the marks, so that the marks
 * paint over it. A colour belongs to a series' position, which keeps legend and marks in step.
 * Without labels or a positive value, the axis is still drawn but "no data" replaces the marks.
 */
#include "report/SvgChart.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "report/HtmlText.h"

namespace {
constexpr double kWidth = 640, kHeight = 320;
// Margins around the plot of a vertical chart, which leave 640 - 72 - 18 = 550 units across and
// 320 - 36 - 58 = 226 down.
constexpr double kLeft = 72, kRight = 18, kTop = 36, kBottom = 58;
constexpr double kRow = 26, kCharWidth = 7.4;
constexpr int kMaxLabels = 12;

std::string tickText(double v, double step) {
    int d = step >= 1 ? 0 : std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    return HtmlText::number(v, d);
}

std::string shortened(const std::string& s, size_t n) { return s.size() <= n ? s : s.substr(0, n - 1) + "\u2026"; }

std::string text(double x, double y, const std::string& s, const char* anchor, const char* cls = "tick") {
    return fmt::format("<text class=\"{}\" x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"{}\">{}</text>", cls, x, y, anchor,
                       HtmlText::escape(s));
}
}  // namespace

SvgChart::SvgChart(std::string id, Style style, std::string xAxis, std::string yAxis)
    : id_(std::move(id)), style_(style), xAxis_(std::move(xAxis)), yAxis_(std::move(yAxis)) {}

SvgChart& SvgChart::categories(std::vector<std::string> labels) {
    labels_ = std::move(labels);
    return *this;
}

SvgChart& SvgChart::add(Series s) {
    // The drawing loops index values by label without a check, so each series is padded with zeros
    // or cut to the labels present now. That is why categories() has to come before add().
    s.values.resize(labels_.size(), 0.0);
    series_.push_back(std::move(s));
    return *this;
}

SvgChart& SvgChart::decimals(int d) {
    decimals_ = d;
    return *this;
}

SvgChart& SvgChart::labelWidth(int chars) {
    // Used twice by horizontal(): as the room reserved left of the bars and as the length at which
    // labels are cut.
    labelChars_ = chars;
    return *this;
}

const char* SvgChart::color(size_t series) {
    // Told apart by colour-blind readers too.
    static const char* palette[] = {"#0072b2", "#e69f00", "#009e73", "#cc79a7", "#56b4e9", "#d55e00", "#7f7f7f", "#f0e442"};
    // Wraps around, so a ninth series gets the first colour again.
    return palette[series % (sizeof palette / sizeof *palette)];
}

double SvgChart::niceStep(double max, int ticks, bool whole) {
    if (!(max > 0) || ticks < 1) return 1;
    double raw = max / ticks;
    // Counts never get ticks between whole numbers.
    if (whole && raw < 1) return 1;
    double scale = std::pow(10.0, std::floor(std::log10(raw)));
    // Takes the first round multiple that reaches raw. For max 12 and 5 ticks raw is 2.4: the step
    // is 2.5, but 5 when whole is set, as 2.5 is not a whole number. From scale 10 on, 25 and the
    // like are allowed again.
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * scale >= raw && !(whole && m == 2.5 && scale < 10)) return m * scale;
    return 10 * scale;
}

double SvgChart::maxValue() const {
    double top = 0;
    // Horizontal bars also lay their series end to end, so their axis must hold the sum: values 3
    // and 4 need 7 there, but 4 when side by side.
    bool stacked = style_ == Style::StackedBars || style_ == Style::HorizontalBars;
    for (size_t i = 0; i < labels_.size(); ++i) {
        double sum = 0;
        for (auto& s : series_) {
            // NaN marks a missing value; like a negative one it adds nothing to the scale.
            double v = std::isnan(s.values[i]) ? 0.0 : std::max(0.0, s.values[i]);
            sum = stacked ? sum + v : std::max(sum, v);
        }
        top = std::max(top, sum);
    }
    return top;
}

std::string SvgChart::legend(double width) const {
    std::string out;
    double x = kLeft;
    for (size_t i = 0; i < series_.size(); ++i) {
        out += fmt::format("<rect x=\"{:.1f}\" y=\"10\" width=\"12\" height=\"12\" fill=\"{}\"/>", x, color(i));
        out += text(x + 17, 20.5, series_[i].name, "start", "legend");
        // There is no font to measure with, so the text width is estimated: a name of 10
        // characters moves the next entry 36 + 74 = 110 units on.
        x += 36 + kCharWidth * static_cast<double>(series_[i].name.size());
        // Stops when the next entry would start too near the right edge; the series after that get
        // no legend entry.
        if (x > width - 60) break;
    }
    return out;
}

std::string SvgChart::render() const { return style_ == Style::HorizontalBars ? horizontal() : vertical(); }

std::string SvgChart::vertical() const {
    const double w = kWidth - kLeft - kRight, h = kHeight - kTop - kBottom;
    std::string out = fmt::format(
        "<svg class=\"chart\" data-chart=\"{}\" viewBox=\"0 0 {} {}\" role=\"img\" xmlns=\"http://www.w3.org/2000/svg\">",
        HtmlText::escape(id_), kWidth, kHeight);
    out += legend(kWidth);
    const double top = maxValue();
    const double step = niceStep(top, 5, decimals_ == 0);
    // Rounds the axis up to a full step: top 12 with step 5 gives 15. The 1e-9 stops rounding
    // error from adding an extra step, and the fallback of 1 keeps yOf from dividing by zero.
    const double axisTop = top > 0 ? std::ceil(top / step - 1e-9) * step : 1;
    // SVG's y grows downwards, so 0 maps to the bottom edge at 262 and axisTop to the top edge at
    // 36.
    auto yOf = [&](double v) { return kTop + h - v / axisTop * h; };
    // v gathers rounding error with each addition; the small tolerance keeps the topmost grid line
    // from being lost.
    for (double v = 0; v <= axisTop + step * 1e-6; v += step) {
        out += fmt::format("<line class=\"grid\" x1=\"{:.1f}\" x2=\"{:.1f}\" y1=\"{:.1f}\" y2=\"{:.1f}\"/>", kLeft, kLeft + w,
                           yOf(v), yOf(v));
        out += text(kLeft - 6, yOf(v) + 4, tickText(v, step), "end");
    }
    out += fmt::format("<text class=\"axis\" transform=\"translate(16 {:.1f}) rotate(-90)\" text-anchor=\"middle\">{}</text>",
                       kTop + h / 2, HtmlText::escape(yAxis_));
    out += text(kLeft + w / 2, kHeight - 10, xAxis_, "middle", "axis");
    const size_t n = labels_.size();
    // Leaves before the division by n below.
    if (n == 0 || top <= 0) return out + text(kLeft + w / 2, kTop + h / 2, "no data", "middle", "empty") + "</svg>";
    const double band = w / static_cast<double>(n);
    size_t longest = 1;
    // Capped at 14 because longer labels are cut to that length when drawn.
    for (auto& l : labels_) longest = std::max(longest, std::min<size_t>(l.size(), 14));
    const size_t fit = static_cast<size_t>(std::max(1.0, w / (kCharWidth * static_cast<double>(longest) + 12)));
    // Division rounded up, so no more labels are drawn than fit: 30 labels with room for 4 give
    // every = 8, which labels 0, 8, 16 and 24.
    const size_t every = (n + std::min<size_t>(fit, kMaxLabels) - 1) / std::min<size_t>(fit, kMaxLabels);
    for (size_t i = 0; i < n; i += every)
        out += text(kLeft + band * (static_cast<double>(i) + 0.5), kTop + h + 17, shortened(labels_[i], 14), "middle");
    auto title = [&](size_t i, const Series& s) {
        return fmt::format("<title>{}: {} {}</title>", HtmlText::escape(labels_[i]), HtmlText::escape(s.name),
                           HtmlText::number(s.values[i], decimals_));
    };
    if (style_ == Style::Lines) {
        for (size_t k = 0; k < series_.size(); ++k) {
            std::string d;
            // False means the next point starts a new stretch with M instead of joining with L. A
            // NaN lifts the pen, so the line shows a gap there rather than a drop to zero.
            bool pen = false;
            for (size_t i = 0; i < n; ++i) {
                double v = series_[k].values[i];
                if (std::isnan(v)) {
                    pen = false;
                    continue;
                }
                d += fmt::format("{}{:.1f} {:.1f}", pen ? " L" : (d.empty() ? "M" : " M"),
                                 kLeft + band * (static_cast<double>(i) + 0.5), yOf(std::max(0.0, v)));
                pen = true;
            }
            if (!d.empty())
                out +=
                    fmt::format("<path class=\"mark\" d=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"2.5\"/>", d, color(k));
            // The dots carry the tooltips, and a single value between two gaps shows only as its
            // dot, since a path with just a move draws nothing. Past 40 points they are left out.
            if (n <= 40)
                for (size_t i = 0; i < n; ++i)
                    if (!std::isnan(series_[k].values[i]))
                        out += fmt::format("<circle class=\"dot\" cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"3.5\" fill=\"{}\">{}</circle>",
                                           kLeft + band * (static_cast<double>(i) + 0.5),
                                           yOf(std::max(0.0, series_[k].values[i])), color(k), title(i, series_[k]));
        }
    } else {
        const bool stacked = style_ == Style::StackedBars;
        const double inner = band * (n > 60 ? 0.95 : 0.8);
        // Side by side, the series share the inner width: 10 categories give a band of 55, an
        // inner width of 44 and, for two series, bars 22 wide.
        const double bw = stacked ? inner : inner / static_cast<double>(std::max<size_t>(1, series_.size()));
        for (size_t i = 0; i < n; ++i) {
            double base = 0;
            for (size_t k = 0; k < series_.size(); ++k) {
                // The argument order matters: std::max returns its first argument when the
                // comparison with NaN is false, so a missing value becomes 0 and is skipped.
                double v = std::max(0.0, series_[k].values[i]);
                if (!(v > 0)) continue;
                double x =
                    kLeft + band * static_cast<double>(i) + (band - inner) / 2 + (stacked ? 0 : bw * static_cast<double>(k));
                // Stacked bars start where the previous series ended; the others all start at
                // zero.
                double y0 = stacked ? base : 0;
                out += fmt::format(
                    "<rect class=\"mark\" x=\"{:.2f}\" y=\"{:.2f}\" width=\"{:.2f}\" height=\"{:.2f}\" fill=\"{}\">{}</rect>", x,
                    yOf(y0 + v), bw, yOf(y0) - yOf(y0 + v), color(k), title(i, series_[k]));
                if (stacked) base += v;
            }
        }
    }
    // Written last so that the base line lies over the feet of the bars.
    out += fmt::format("<line class=\"axisline\" x1=\"{:.1f}\" x2=\"{:.1f}\" y1=\"{:.1f}\" y2=\"{:.1f}\"/>", kLeft, kLeft + w,
                       kTop + h, kTop + h);
    return out + "</svg>";
}

std::string SvgChart::horizontal() const {
    const size_t n = labels_.size();
    // The height grows with the rows, five giving 36 + 130 + 46 = 212, but never falls below two
    // rows, which leaves room for the "no data" text.
    const double height = kTop + kRow * static_cast<double>(std::max<size_t>(n, 2)) + 46;
    const double rowsLeft = 14 + kCharWidth * labelChars_;
    // The extra 36 keeps room for the total printed after the longest bar.
    const double w = kWidth - rowsLeft - kRight - 36;
    std::string out = fmt::format(
        "<svg class=\"chart\" data-chart=\"{}\" viewBox=\"0 0 {} {:.0f}\" role=\"img\" xmlns=\"http://www.w3.org/2000/svg\">",
        HtmlText::escape(id_), kWidth, height);
    if (series_.size() > 1) out += legend(kWidth);
    const double top = maxValue();
    const double step = niceStep(top, 5, decimals_ == 0);
    const double axisTop = top > 0 ? std::ceil(top / step - 1e-9) * step : 1;
    const double bottom = kTop + kRow * static_cast<double>(std::max<size_t>(n, 2));
    auto xOf = [&](double v) { return rowsLeft + v / axisTop * w; };
    for (double v = 0; v <= axisTop + step * 1e-6; v += step) {
        out += fmt::format("<line class=\"grid\" x1=\"{:.1f}\" x2=\"{:.1f}\" y1=\"{:.1f}\" y2=\"{:.1f}\"/>", xOf(v), xOf(v),
                           kTop - 4, bottom);
        out += text(xOf(v), bottom + 16, tickText(v, step), "middle");
    }
    out += text(rowsLeft + w / 2, height - 8, xAxis_, "middle", "axis");
    if (n == 0 || top <= 0) return out + text(rowsLeft + w / 2, kTop + kRow, "no data", "middle", "empty") + "</svg>";
    for (size_t i = 0; i < n; ++i) {
        double y = kTop + kRow * static_cast<double>(i);
        out += text(rowsLeft - 8, y + kRow / 2 + 4, shortened(labels_[i], static_cast<size_t>(labelChars_)), "end", "label");
        double base = 0, total = 0;
        for (size_t k = 0; k < series_.size(); ++k) {
            // NaN and negative values become 0 here too, adding neither a segment nor anything to
            // the total.
            double v = std::max(0.0, series_[k].values[i]);
            total += v;
            if (!(v > 0)) continue;
            out += fmt::format(
                "<rect class=\"mark\" x=\"{:.2f}\" y=\"{:.2f}\" width=\"{:.2f}\" height=\"{:.2f}\" fill=\"{}\">"
                "<title>{}: {} {}</title></rect>",
                xOf(base), y + 4, xOf(base + v) - xOf(base), kRow - 8, color(k), HtmlText::escape(labels_[i]),
                HtmlText::escape(series_[k].name), HtmlText::number(v, decimals_));
            base += v;
        }
        // Stands just past the last segment; a row without positive values shows its zero at the
        // axis.
        out += text(xOf(base) + 5, y + kRow / 2 + 4, HtmlText::number(total, decimals_), "start", "value");
    }
    return out + "</svg>";
}
