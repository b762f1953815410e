// What a history row, its card and its detail say about one stored result:
// plain functions of the result and the text lookup.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "api/engine.h"

using TextOf = std::function<QString(char const*)>;

// The kind of test the result is of.
korvi::TestType resultKind(korvi::TestResult const& result);

// The user's location unless its latitude is exactly 0, else the start location.
std::optional<korvi::Location> mapLocation(korvi::TestResult const& result);

// Megabits per second of a rate in bits per second, five places, and the unit.
QString megabitsText(double bitsPerSecond, TextOf const& text);
// Two decimals and "%".
QString historyRateText(double percent);
// The start, in local time: the "DateFormat" date, `separator`, the time of day.
QString startText(korvi::TestResult const& result, TextOf const& text, QString const& separator);

// The browse or stream average of a browse or stream result; none when the
// result lacks that part.
std::optional<double> performanceAverage(korvi::TestResult const& result, korvi::TestType kind);

// The main value of the row: download over upload peaks, or the performance rate.
std::optional<QString> rowValueText(korvi::TestResult const& result, TextOf const& text);
// The score of a full result or the latency of a speed result; none otherwise.
std::optional<QString> rowLatencyOrScoreText(korvi::TestResult const& result, TextOf const& text);

// Value, network type, start and result id, joined by "#".
QString cardText(korvi::TestResult const& result, TextOf const& text);

// Red below 50, green above 75, orange between, as "#rrggbb".
QString performanceColour(double percent);

// A gauge template and what its load replaces: the colour goes into the fill
// and the stroke.
struct GaugePaint {
    QString templateName;
    QStringList search;
    QStringList replacements;
};
GaugePaint speedGaugePaint(QString const& colour);
GaugePaint scoreGaugePaint(QString const& colour);

// The detail's gauges of a result, by the object name of their background,
// each with the template load that colours it.
std::vector<std::pair<QString, GaugePaint>> detailGauges(korvi::TestResult const& result);
