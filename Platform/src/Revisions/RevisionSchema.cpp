// Schema 2 for both stores: one text of tables, with each store's check of names and its own
// guards around it.
#include "Revisions/RevisionSchema.h"

#include <string>

namespace qor {

namespace {

/// The tables, with each store's check of a branch's or version's name for NAME_RULE.
constexpr std::string_view kTables = R"SQL(
CREATE TABLE repository (version BIGINT NOT NULL);
INSERT INTO repository (version) VALUES (2);
CREATE TABLE products (
  root TEXT PRIMARY KEY,
  settings TEXT NOT NULL,
  last_revision BIGINT NOT NULL);
CREATE TABLE lines (
  root TEXT NOT NULL REFERENCES products (root),
  name TEXT NOT NULL CHECK (name = '' OR (NAME_RULE)),
  head BIGINT NOT NULL,
  publications_version BIGINT NOT NULL,
  from_revision BIGINT,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (root, name));
CREATE TABLE revisions (
  root TEXT NOT NULL,
  revision BIGINT NOT NULL,
  line TEXT NOT NULL,
  parent BIGINT,
  merged BIGINT,
  author TEXT NOT NULL,
  login TEXT NOT NULL,
  committed_at TEXT NOT NULL,
  command TEXT NOT NULL,
  message TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (root, revision),
  FOREIGN KEY (root, line) REFERENCES lines (root, name),
  FOREIGN KEY (root, parent) REFERENCES revisions (root, revision),
  FOREIGN KEY (root, merged) REFERENCES revisions (root, revision));
CREATE TABLE nodes (
  root TEXT NOT NULL,
  line TEXT NOT NULL,
  path TEXT NOT NULL,
  owner TEXT,
  kind TEXT NOT NULL,
  place BIGINT NOT NULL,
  entry TEXT NOT NULL,
  version BIGINT NOT NULL,
  order_version BIGINT NOT NULL,
  PRIMARY KEY (root, line, path),
  FOREIGN KEY (root, line) REFERENCES lines (root, name));
CREATE INDEX nodes_by_owner ON nodes (root, line, owner, place);
CREATE TABLE publications (
  root TEXT NOT NULL,
  line TEXT NOT NULL,
  place BIGINT NOT NULL,
  name TEXT NOT NULL,
  target TEXT NOT NULL,
  PRIMARY KEY (root, line, place),
  FOREIGN KEY (root, line) REFERENCES lines (root, name));
CREATE TABLE changes (
  root TEXT NOT NULL,
  revision BIGINT NOT NULL,
  seq BIGINT NOT NULL,
  kind TEXT NOT NULL,
  path TEXT NOT NULL,
  old_state TEXT NOT NULL,
  new_state TEXT NOT NULL,
  PRIMARY KEY (root, revision, seq),
  FOREIGN KEY (root, revision) REFERENCES revisions (root, revision));
CREATE INDEX changes_by_path ON changes (root, path, revision);
CREATE TABLE writes (
  root TEXT NOT NULL,
  revision BIGINT NOT NULL,
  seq BIGINT NOT NULL,
  path TEXT NOT NULL,
  operation TEXT NOT NULL,
  arguments TEXT NOT NULL,
  result BIGINT NOT NULL,
  PRIMARY KEY (root, revision, seq),
  FOREIGN KEY (root, revision) REFERENCES revisions (root, revision));
CREATE TABLE versions (
  root TEXT NOT NULL,
  name TEXT NOT NULL CHECK (NAME_RULE),
  revision BIGINT NOT NULL,
  message TEXT NOT NULL DEFAULT '',
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (root, name),
  FOREIGN KEY (root, revision) REFERENCES revisions (root, revision));
CREATE TABLE version_states (
  root TEXT NOT NULL,
  name TEXT NOT NULL,
  seq BIGINT NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('in work', 'released', 'obsolete')),
  changed_by TEXT NOT NULL,
  login TEXT NOT NULL,
  changed_at TEXT NOT NULL,
  PRIMARY KEY (root, name, seq),
  FOREIGN KEY (root, name) REFERENCES versions (root, name));
)SQL";

/// The tables whose rows are history: written once, never changed nor deleted.
constexpr std::string_view kHistoryTables[] = {"revisions", "changes", "writes", "versions", "version_states"};

/// A name holds something besides digits (all digits name a revision), no '@' (it ends the
/// product's address) and no control character, in at most 200 bytes.
constexpr std::string_view kPostgresNameRule =
    R"(name ~ '[^0-9]' AND name !~ '[@[:cntrl:]]' AND octet_length(name) <= 200)";

// Writes the name rule with GLOB, since SQLite has no regular expression matching built in. "v2"
// passes, "2024" fails the first test for want of a non-digit, and "a@b" fails the second.
std::string SqliteNameRule() {
  // This is an SQL expression, not a finished pattern: the control characters are named by code
  // and joined in by char(), so the script itself stays printable. It comes out as '*[@' ||
  // char(1, 2, ..., 31, 127) || ']*', one bracket class with a wildcard on either side.
  std::string refused = "'*[@' || char(";
  for (int code = 1; code < 32; ++code)
    refused += std::to_string(code) + ", ";
  refused += "127) || ']*'";
  // In SQLite || binds tighter than GLOB, so the pattern is joined before it is matched and needs
  // no parentheses. The cast to BLOB makes length count bytes instead of characters: 150 letters
  // of two bytes each are 300 and are refused.
  return "name GLOB '*[^0-9]*' AND name NOT GLOB " + refused + " AND length(CAST(name AS BLOB)) <= 200";
}

// Replaces every occurrence, inside quoted SQL too, so a placeholder must be a word the script
// uses for nothing else. It must not be empty either, as an empty one would be found again without
// end.
std::string Replaced(std::string_view text, std::string_view placeholder, std::string_view by) {
  std::string replaced(text);
  // The search goes on behind the inserted text, so a replacement that contains the placeholder is
  // not expanded again.
  for (std::size_t at = replaced.find(placeholder); at != std::string::npos;
       at = replaced.find(placeholder, at + by.size()))
    replaced.replace(at, placeholder.size(), by);
  return replaced;
}

// Branches and versions of a product draw on one set of names, which the primary keys can't ensure
// as each covers its own table; hence a trigger on either side looks into the other. The last
// trigger compares a new state with the latest, where '' means that there is none yet: a version
// enters as in work, and a released one can only become obsolete. Latest means highest seq, so a
// new row must carry a higher seq than those before it to count as the current state.
constexpr std::string_view kSqliteGuards = R"SQL(
CREATE TRIGGER lines_name_free BEFORE INSERT ON lines
  WHEN EXISTS (SELECT 1 FROM versions WHERE root = NEW.root AND name = NEW.name)
  BEGIN SELECT RAISE(ABORT, 'that name is a version''s already'); END;
CREATE TRIGGER versions_name_free BEFORE INSERT ON versions
  WHEN EXISTS (SELECT 1 FROM lines WHERE root = NEW.root AND name = NEW.name)
  BEGIN SELECT RAISE(ABORT, 'that name is a branch''s already'); END;
CREATE TRIGGER version_states_move BEFORE INSERT ON version_states
  WHEN NOT (
    (NEW.state = 'in work' AND LATEST_STATE = '')
    OR (NEW.state = 'released' AND LATEST_STATE = 'in work')
    OR (NEW.state = 'obsolete' AND LATEST_STATE IN ('in work', 'released')))
  BEGIN SELECT RAISE(ABORT, 'a version goes from in work to released or obsolete, and from released to obsolete only'); END;
)SQL";

// Makes two triggers for each history table, such as revisions_never_changed and
// revisions_never_deleted, because a trigger of SQLite names a single event. ABORT undoes the
// refused statement but leaves the transaction open, so the caller still has to roll back or go
// on.
std::string SqliteHistoryGuards() {
  std::string guards;
  // A table added to kHistoryTables gets its guards here and in PostgresHistoryGuards alike; no
  // other list has to follow for that.
  for (std::string_view table : kHistoryTables) {
    for (std::string_view operation : {"UPDATE", "DELETE"}) {
      std::string name(table);
      name += operation == "UPDATE" ? "_never_changed" : "_never_deleted";
      guards += "CREATE TRIGGER " + name + " BEFORE " + std::string(operation) + " ON " + std::string(table) +
                " BEGIN SELECT RAISE(ABORT, 'history is append-only: " + std::string(table) +
                " rows stay as written'); END;\n";
    }
  }
  return guards;
}

// Roles belong to the whole cluster, so they may exist already when a second database is set up,
// and CREATE ROLE has no IF NOT EXISTS. The first block must run before the second, since
// pg_has_role fails on an unknown role. Each role is a member of the one before it: an editor
// reads through zundrel_reader, and a releaser edits through zundrel_editor. None can log in; they
// are meant to be granted to roles that can.
constexpr std::string_view kPostgresRoles = R"SQL(
DO $$
BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'zundrel_reader') THEN CREATE ROLE zundrel_reader NOLOGIN; END IF;
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'zundrel_editor') THEN CREATE ROLE zundrel_editor NOLOGIN; END IF;
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'zundrel_releaser') THEN CREATE ROLE zundrel_releaser NOLOGIN; END IF;
END
$$;
DO $$
BEGIN
  -- Granted once per cluster: the owner of a second database may hold no admin option on the roles.
  IF NOT pg_has_role('zundrel_editor', 'zundrel_reader', 'MEMBER') THEN GRANT zundrel_reader TO zundrel_editor; END IF;
  IF NOT pg_has_role('zundrel_releaser', 'zundrel_editor', 'MEMBER') THEN GRANT zundrel_editor TO zundrel_releaser; END IF;
END
$$;
)SQL";

// Needs the roles and tables to exist. Editors may rewrite nodes and publications, which hold
// current contents, but only insert into the history tables. The stamping triggers overwrite names
// and times sent by the client; session_user is used because SET ROLE doesn't change it. Their
// search_path is fixed, so tables and zundrel_now must be found in public. Policies for the same
// command are joined by OR: an editor may insert 'in work', while 'released' and 'obsolete' need
// zundrel_releaser. FORCE puts the table's owner under the policies as well.
constexpr std::string_view kPostgresRights = R"SQL(
REVOKE ALL ON repository, products, lines, revisions, nodes, publications, changes, writes, versions, version_states
  FROM PUBLIC;
GRANT SELECT ON repository, products, lines, revisions, nodes, publications, changes, writes, versions, version_states
  TO zundrel_reader;
GRANT INSERT, UPDATE ON products, lines TO zundrel_editor;
GRANT INSERT, UPDATE, DELETE ON nodes, publications TO zundrel_editor;
GRANT INSERT ON revisions, changes, writes, versions, version_states TO zundrel_editor;

CREATE FUNCTION zundrel_now() RETURNS text LANGUAGE sql STABLE SET search_path = pg_catalog AS
$$ SELECT to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"') $$;

CREATE FUNCTION zundrel_append_only() RETURNS trigger LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
  RAISE EXCEPTION 'history is append-only: % on % refused', TG_OP, TG_TABLE_NAME
    USING ERRCODE = 'insufficient_privilege';
END
$$;

CREATE FUNCTION zundrel_stamp_revision() RETURNS trigger LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
  NEW.author := session_user;
  NEW.login := session_user;
  NEW.committed_at := zundrel_now();
  RETURN NEW;
END
$$;
CREATE TRIGGER revisions_stamped BEFORE INSERT ON revisions FOR EACH ROW EXECUTE FUNCTION zundrel_stamp_revision();

CREATE FUNCTION zundrel_stamp_creation() RETURNS trigger LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
  IF (TG_TABLE_NAME = 'lines' AND EXISTS (SELECT 1 FROM versions WHERE root = NEW.root AND name = NEW.name))
     OR (TG_TABLE_NAME = 'versions' AND EXISTS (SELECT 1 FROM lines WHERE root = NEW.root AND name = NEW.name)) THEN
    RAISE EXCEPTION '% already names a branch or a version of %', NEW.name, NEW.root USING ERRCODE = 'unique_violation';
  END IF;
  NEW.created_by := session_user;
  NEW.created_at := zundrel_now();
  RETURN NEW;
END
$$;
CREATE TRIGGER lines_stamped BEFORE INSERT ON lines FOR EACH ROW EXECUTE FUNCTION zundrel_stamp_creation();
CREATE TRIGGER versions_stamped BEFORE INSERT ON versions FOR EACH ROW EXECUTE FUNCTION zundrel_stamp_creation();

CREATE FUNCTION zundrel_move_version() RETURNS trigger LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
DECLARE
  latest text;
BEGIN
  SELECT state INTO latest FROM version_states WHERE root = NEW.root AND name = NEW.name ORDER BY seq DESC LIMIT 1;
  IF NOT ((NEW.state = 'in work' AND latest IS NULL)
          OR (NEW.state = 'released' AND latest = 'in work')
          OR (NEW.state = 'obsolete' AND latest IN ('in work', 'released'))) THEN
    RAISE EXCEPTION 'version % of % cannot go from % to %', NEW.name, NEW.root, coalesce(latest, 'nothing'), NEW.state
      USING ERRCODE = 'check_violation';
  END IF;
  NEW.changed_by := session_user;
  NEW.login := session_user;
  NEW.changed_at := zundrel_now();
  RETURN NEW;
END
$$;
CREATE TRIGGER version_states_moved BEFORE INSERT ON version_states FOR EACH ROW EXECUTE FUNCTION zundrel_move_version();

ALTER TABLE version_states ENABLE ROW LEVEL SECURITY;
ALTER TABLE version_states FORCE ROW LEVEL SECURITY;
CREATE POLICY version_states_read ON version_states FOR SELECT USING (true);
CREATE POLICY version_states_in_work ON version_states FOR INSERT WITH CHECK (state = 'in work');
CREATE POLICY version_states_released ON version_states FOR INSERT TO zundrel_releaser
  WITH CHECK (state IN ('released', 'obsolete'));
)SQL";

// The triggers call zundrel_append_only, so this text must come after kPostgresRights, which
// creates it. Editors have no right to update or delete history anyway; the triggers also stop
// roles that do, such as the tables' owner.
std::string PostgresHistoryGuards() {
  std::string guards;
  for (std::string_view table : kHistoryTables) {
    const std::string name(table);
    // For each statement, not each row: row-level security hides rows from an UPDATE or DELETE
    // that no policy lets it see, which would then change nothing and say nothing.
    guards += "CREATE TRIGGER " + name + "_append_only BEFORE UPDATE OR DELETE ON " + name +
              " FOR EACH STATEMENT EXECUTE FUNCTION zundrel_append_only();\n";
    // TRUNCATE doesn't fire DELETE triggers, so it needs one of its own, and PostgreSQL allows it
    // only for each statement.
    guards += "CREATE TRIGGER " + name + "_never_truncated BEFORE TRUNCATE ON " + name +
              " FOR EACH STATEMENT EXECUTE FUNCTION zundrel_append_only();\n";
  }
  return guards;
}

} // namespace

// The first part is empty because SQLite has no roles; the guards come last because a trigger
// needs its table. The coalesce matters: without it a version with no state yet would give NULL,
// the WHEN condition of version_states_move could become NULL as well, and the trigger would then
// not fire, letting 'released' in as a first state.
const RevisionSchemaParts& RevisionSchemaSqliteParts() {
  // A trigger of SQLite declares nothing: the latest state is asked where it is needed.
  static const RevisionSchemaParts parts{
      "", Replaced(kTables, "NAME_RULE", SqliteNameRule()),
      Replaced(kSqliteGuards, "LATEST_STATE",
               "coalesce((SELECT state FROM version_states WHERE root = NEW.root AND name = NEW.name "
               "ORDER BY seq DESC LIMIT 1), '')") +
          SqliteHistoryGuards()};
  return parts;
}

// The script is kept in a static because the returned view owns nothing; a view of the temporary
// from Whole() would dangle. It is put together once, at the first call, and stays valid until the
// program ends.
std::string_view RevisionSchemaSqlite() {
  static const std::string script = RevisionSchemaSqliteParts().Whole();
  return script;
}

// The order is roles, tables, then rights and guards, since the grants name both roles and tables.
// Inside the last part the history guards follow the function they call.
const RevisionSchemaParts& RevisionSchemaPostgresParts() {
  // NAME_RULE stands in two checks, on lines and on versions. The one on lines lets the empty name
  // through beside the rule; the one on versions doesn't, as an empty name has no character
  // besides digits.
  static const RevisionSchemaParts parts{std::string(kPostgresRoles), Replaced(kTables, "NAME_RULE", kPostgresNameRule),
                                         std::string(kPostgresRights) + PostgresHistoryGuards()};
  return parts;
}

// Returns a view of a static string, as RevisionSchemaSqlite does, so callers may keep it without
// copying.
std::string_view RevisionSchemaPostgres() {
  static const std::string script = RevisionSchemaPostgresParts().Whole();
  return script;
}

} // namespace qor
