/*
 * Carries the results of one run by value, so they outlive the database they were read from.
 * ReportBuilder fills the lists in query order, and the page and the summary take the struct as
 * const. Bucket rows hold only an index, so they mean nothing without the width stored beside
 * their list.
 */
#pragma once
// The figures of one report, as the queries return them.
#include <string>
#include <vector>

#include "report/EventLoader.h"

struct ReportData {
    struct Bucket {
        long long bucket = 0;  // index: bucket * width is where it starts
        long long count = 0;
    };
    struct FunnelRow {
        long long level = 0, sessions = 0, players = 0;
    };
    struct DurationRow {
        long long bucket = 0, levels = 0;
        double meanMs = 0, shortestMs = 0, longestMs = 0;
    };
    struct WeaponRow {
        std::string weapon;
        long long fromMenu = 0, fromPreview = 0, players = 0;
    };
    // Shared by milestones, themes and ad shows. Only themes fill `players`; for the other two it
    // stays 0 and is not a measured figure.
    struct CountRow {
        std::string name;
        long long count = 0, players = 0;
    };
    struct FormatRow {
        std::string adUnit;
        long long impressions = 0;
        double revenue = 0, ecpm = 0;
    };
    // The same bucket may occur in several rows, told apart by adUnit.
    struct AdTimeRow {
        long long bucket = 0;
        std::string adUnit;
        long long impressions = 0;
        double revenue = 0;
    };
    struct AttributedRow {
        std::string mediation;
        long long reports = 0;
        double revenue = 0;
    };
    struct ConsentRow {
        std::string kind;
        long long granted = 0, denied = 0;
    };
    struct ErrorRow {
        std::string source, pattern, where;  // where: FILE:LINE of its first sighting
        long long times = 0;
    };

    // What was read.
    std::vector<std::string> folders;
    long long lines = 0;
    std::vector<InputProblem> badLines;
    std::vector<std::string> missingFiles;

    // Sessions (one a launch).
    long long players = 0, sessions = 0;
    double totalMs = 0, meanMs = 0, longestMs = 0;
    // In minutes, while the durations above are in milliseconds: with width 5, bucket 3 starts at
    // 15 minutes.
    double sessionBucketMinutes = 1;
    std::vector<Bucket> sessionLengths;
    std::vector<CountRow> milestones;  // in order of their minutes

    // Levels.
    std::vector<FunnelRow> funnel;
    long long levelBucket = 1;  // level numbers a bucket spans
    std::vector<DurationRow> durations;
    std::vector<Bucket> restarts;
    long long skips = 0;

    // Unlocks.
    std::vector<WeaponRow> weapons;
    std::vector<CountRow> themes;

    // Ads.
    std::vector<FormatRow> formats;
    // Derived from longestMs just as sessionBucketMinutes is, so the two are equal after a build.
    double adBucketMinutes = 1;
    std::vector<AdTimeRow> adTime;
    std::vector<CountRow> adShows;
    std::vector<AttributedRow> attributed;

    std::vector<ConsentRow> consent;
    std::vector<ErrorRow> errors;

    // Both totals add up `formats` alone; adTime and attributed do not enter them.
    long long impressions() const;
    double revenue() const;
};
