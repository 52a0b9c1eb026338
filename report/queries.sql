-- Every question the telemetry report asks, in one file: the tables the
-- loader fills, the rows it writes, the tables derived from them and the
-- queries behind each figure and chart. The file is built into the
-- program; a section runs from its "-- name:" line to the next one.
--
-- Everything a data file says reaches these statements as a bound
-- parameter (?), never as text spliced in. The queries keep to the part of
-- SQL that distributed engines share (see docs/TELEMETRY.md): no LIMIT,
-- no date functions, no JSON functions, no string functions, no GROUP BY
-- on an alias or an ordinal, no FILTER clause, no boolean columns; integer
-- buckets are CAST(x / ? AS INTEGER) of non-negative x, which truncates the
-- same way whether the engine divides integers or doubles.

-- name: schema
CREATE TABLE folder (folder INTEGER NOT NULL PRIMARY KEY, path VARCHAR(4096) NOT NULL);
CREATE TABLE event (folder INTEGER NOT NULL, session_no INTEGER NOT NULL, seq INTEGER NOT NULL, t_ms BIGINT NOT NULL,
                    event_name VARCHAR(200) NOT NULL, PRIMARY KEY (folder, seq));
CREATE TABLE event_param (folder INTEGER NOT NULL, seq INTEGER NOT NULL, param_key VARCHAR(200) NOT NULL,
                          text_value VARCHAR(4096), number_value DOUBLE PRECISION);
CREATE INDEX event_param_line ON event_param (folder, seq, param_key);
CREATE TABLE consent (folder INTEGER NOT NULL, session_no INTEGER NOT NULL, seq INTEGER NOT NULL, t_ms BIGINT NOT NULL,
                      kind VARCHAR(200) NOT NULL, status VARCHAR(200) NOT NULL);
CREATE TABLE attribution (folder INTEGER NOT NULL, seq INTEGER NOT NULL, t_ms BIGINT NOT NULL, kind VARCHAR(40) NOT NULL,
                          event_name VARCHAR(200), network VARCHAR(200), mediation VARCHAR(200), ad_unit VARCHAR(200),
                          revenue DOUBLE PRECISION, currency VARCHAR(16), milestone VARCHAR(200));
CREATE TABLE crash (folder INTEGER NOT NULL, seq INTEGER NOT NULL, t_ms BIGINT NOT NULL, crash_type VARCHAR(200) NOT NULL,
                    message VARCHAR(4096) NOT NULL, pattern VARCHAR(4096) NOT NULL);
CREATE TABLE log_line (folder INTEGER NOT NULL, seq INTEGER NOT NULL, severity VARCHAR(1) NOT NULL,
                       message VARCHAR(4096) NOT NULL, pattern VARCHAR(4096) NOT NULL);
CREATE TABLE log_fact (folder INTEGER NOT NULL, seq INTEGER NOT NULL, fact VARCHAR(40) NOT NULL,
                       text_value VARCHAR(4096), number_value DOUBLE PRECISION);

-- name: insert_folder
INSERT INTO folder (folder, path) VALUES (?, ?)
-- name: insert_event
INSERT INTO event (folder, session_no, seq, t_ms, event_name) VALUES (?, ?, ?, ?, ?)
-- name: insert_event_param
INSERT INTO event_param (folder, seq, param_key, text_value, number_value) VALUES (?, ?, ?, ?, ?)
-- name: insert_consent
INSERT INTO consent (folder, session_no, seq, t_ms, kind, status) VALUES (?, ?, ?, ?, ?, ?)
-- name: insert_attribution
INSERT INTO attribution (folder, seq, t_ms, kind, event_name, network, mediation, ad_unit, revenue, currency, milestone)
VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
-- name: insert_crash
INSERT INTO crash (folder, seq, t_ms, crash_type, message, pattern) VALUES (?, ?, ?, ?, ?, ?)
-- name: insert_log_line
INSERT INTO log_line (folder, seq, severity, message, pattern) VALUES (?, ?, ?, ?, ?)
-- name: insert_log_fact
INSERT INTO log_fact (folder, seq, fact, text_value, number_value) VALUES (?, ?, ?, ?, ?)

-- name: derive
-- A session is one launch: from its first line to its last.
CREATE TABLE session_span AS
SELECT folder, session_no, MIN(t_ms) AS start_ms, MAX(t_ms) AS end_ms
FROM (SELECT folder, session_no, t_ms FROM event
      UNION ALL SELECT folder, session_no, t_ms FROM consent) lines
GROUP BY folder, session_no;
-- "Levels" carries either the level number reached ("LevelStarted") or a skip.
CREATE TABLE level_event AS
SELECT e.folder, e.session_no, e.seq, e.t_ms, p.param_key AS how, CAST(p.number_value AS INTEGER) AS level_no
FROM event e JOIN event_param p ON p.folder = e.folder AND p.seq = e.seq
WHERE e.event_name = 'Levels' AND p.param_key IN ('LevelStarted', 'Skipped') AND p.number_value IS NOT NULL;
-- The mediation network names its ad unit; an app-open impression has none.
CREATE TABLE impression AS
SELECT e.folder, e.session_no, e.seq, e.t_ms, COALESCE(u.text_value, 'app_open') AS ad_unit, v.number_value AS revenue
FROM event e
JOIN event_param v ON v.folder = e.folder AND v.seq = e.seq AND v.param_key = 'value'
LEFT JOIN event_param u ON u.folder = e.folder AND u.seq = e.seq AND u.param_key = 'ad_unit_name'
WHERE e.event_name = 'ad_impression' AND v.number_value IS NOT NULL;

-- name: overview
SELECT COUNT(DISTINCT folder) AS players, COUNT(*) AS sessions, SUM(end_ms - start_ms) AS total_ms,
       AVG(end_ms - start_ms) AS mean_ms, MAX(end_ms - start_ms) AS longest_ms
FROM session_span

-- name: session_lengths
-- ?: the bucket width in milliseconds
SELECT bucket, COUNT(*) AS sessions
FROM (SELECT CAST((end_ms - start_ms) / ? AS INTEGER) AS bucket FROM session_span) s
GROUP BY bucket ORDER BY bucket

-- name: level_funnel
-- A session reaches level N when it starts level N or a later one.
WITH reach AS (SELECT folder, session_no, MAX(level_no) AS top FROM level_event WHERE how = 'LevelStarted'
               GROUP BY folder, session_no),
     numbers AS (SELECT DISTINCT level_no FROM level_event WHERE how = 'LevelStarted')
SELECT n.level_no, COUNT(*) AS sessions, COUNT(DISTINCT r.folder) AS players
FROM numbers n JOIN reach r ON r.top >= n.level_no
GROUP BY n.level_no ORDER BY n.level_no

-- name: level_durations
-- Level N lasts from its start to the start of N + 1 in the same session.
-- ?: the width of a bucket of level numbers
WITH started AS (
  SELECT level_no, t_ms,
         LEAD(t_ms) OVER (PARTITION BY folder, session_no ORDER BY seq) AS next_ms,
         LEAD(level_no) OVER (PARTITION BY folder, session_no ORDER BY seq) AS next_level
  FROM level_event WHERE how = 'LevelStarted')
SELECT bucket, COUNT(*) AS levels, AVG(ms) AS mean_ms, MIN(ms) AS shortest_ms, MAX(ms) AS longest_ms
FROM (SELECT CAST((level_no - 1) / ? AS INTEGER) AS bucket, next_ms - t_ms AS ms FROM started
      WHERE next_level = level_no + 1) d
GROUP BY bucket ORDER BY bucket

-- name: level_restarts
-- ?: the width of a bucket of level numbers
SELECT bucket, COUNT(*) AS restarts
FROM (SELECT CAST((number_value - 1) / ? AS INTEGER) AS bucket FROM log_fact
      WHERE fact = 'restart' AND number_value >= 1) r
GROUP BY bucket ORDER BY bucket

-- name: level_skips
SELECT COUNT(*) AS skips FROM level_event WHERE how = 'Skipped'

-- name: weapons_unlocked
SELECT p.text_value AS weapon,
       SUM(CASE WHEN p.param_key = 'Unlocked' THEN 1 ELSE 0 END) AS from_menu,
       SUM(CASE WHEN p.param_key = 'Unlocked_Popup' THEN 1 ELSE 0 END) AS from_preview,
       COUNT(DISTINCT e.folder) AS players
FROM event e JOIN event_param p ON p.folder = e.folder AND p.seq = e.seq
WHERE e.event_name = 'Weapon' AND p.param_key IN ('Unlocked', 'Unlocked_Popup') AND p.text_value IS NOT NULL
GROUP BY p.text_value ORDER BY COUNT(*) DESC, p.text_value

-- name: themes_reached
SELECT text_value AS theme, COUNT(*) AS times, COUNT(DISTINCT folder) AS players
FROM log_fact WHERE fact = 'theme' AND text_value IS NOT NULL
GROUP BY text_value ORDER BY COUNT(*) DESC, text_value

-- name: ad_formats
SELECT ad_unit, COUNT(*) AS impressions, SUM(revenue) AS revenue, 1000 * SUM(revenue) / COUNT(*) AS ecpm
FROM impression GROUP BY ad_unit ORDER BY SUM(revenue) DESC, ad_unit

-- name: ad_session_time
-- ?: the bucket width in milliseconds of session time
SELECT bucket, ad_unit, COUNT(*) AS impressions, SUM(revenue) AS revenue
FROM (SELECT CAST((i.t_ms - s.start_ms) / ? AS INTEGER) AS bucket, i.ad_unit, i.revenue
      FROM impression i JOIN session_span s ON s.folder = i.folder AND s.session_no = i.session_no) b
GROUP BY bucket, ad_unit ORDER BY bucket, ad_unit

-- name: ad_shows
SELECT event_name, COUNT(*) AS shows FROM event
WHERE event_name LIKE 'ad_%' AND event_name <> 'ad_impression'
GROUP BY event_name ORDER BY COUNT(*) DESC, event_name

-- name: consent_answers
-- What each session ran with: its last consent line.
WITH last_line AS (SELECT folder, session_no, MAX(seq) AS seq FROM consent GROUP BY folder, session_no)
SELECT c.kind, SUM(CASE WHEN c.status = 'granted' THEN 1 ELSE 0 END) AS granted,
       SUM(CASE WHEN c.status = 'granted' THEN 0 ELSE 1 END) AS denied
FROM consent c JOIN last_line l ON l.folder = c.folder AND l.session_no = c.session_no AND l.seq = c.seq
GROUP BY c.kind ORDER BY c.kind

-- name: attributed_revenue
SELECT COALESCE(mediation, '') AS mediation, COUNT(*) AS reports, SUM(revenue) AS revenue
FROM attribution WHERE kind = 'ad_revenue' AND revenue IS NOT NULL
GROUP BY COALESCE(mediation, '') ORDER BY SUM(revenue) DESC

-- name: milestones
SELECT milestone, COUNT(*) AS sessions FROM attribution
WHERE kind = 'event' AND event_name = 'SESSION' AND milestone IS NOT NULL
GROUP BY milestone

-- name: nonfatal_errors
-- Grouped by message with its numbers blanked; the first place each was seen.
WITH seen AS (SELECT 'crash report' AS source, folder, seq, pattern FROM crash
              UNION ALL
              SELECT CASE WHEN severity = 'E' THEN 'log error' ELSE 'log warning' END, folder, seq, pattern FROM log_line),
     ranked AS (SELECT source, pattern, folder, seq,
                       ROW_NUMBER() OVER (PARTITION BY source, pattern ORDER BY folder, seq) AS k,
                       COUNT(*) OVER (PARTITION BY source, pattern) AS times
                FROM seen)
SELECT source, pattern, times, folder, seq FROM ranked WHERE k = 1
ORDER BY times DESC, source, pattern
