/*
 * Holds a named value as one of three types, chosen by the constructor that matches the argument.
 * Readers ask for the type first and then take the value with the accessor of that type.
 */
#pragma once
#include <string>
#include <variant>

// One named parameter of an analytics event: text, 64-bit integer or double.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, long long, double> value;

    AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    AnalyticsParameter(std::string n, long long v) : name(std::move(n)), value(v) {}
    // Without this overload an int would convert equally well to long long and double, and the
    // call would be ambiguous.
    AnalyticsParameter(std::string n, int v) : name(std::move(n)), value(static_cast<long long>(v)) {}
    AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}

    bool isText() const { return std::holds_alternative<std::string>(value); }
    bool isInteger() const { return std::holds_alternative<long long>(value); }
    bool isDouble() const { return std::holds_alternative<double>(value); }
    // These three accessors throw std::bad_variant_access when the value is of another type;
    // nothing is converted.
    const std::string& text() const { return std::get<std::string>(value); }
    long long integer() const { return std::get<long long>(value); }
    double number() const { return std::get<double>(value); }

    // The type counts too: integer 1 and double 1.0 are unequal.
    bool operator==(const AnalyticsParameter&) const = default;
};
