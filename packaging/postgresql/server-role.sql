-- A shared user store that only the middle-tier server reaches, with least privilege.
--
-- Two roles. orb_owner owns the schema orb and its tables: update-db (and copy-store into the
-- store) runs as it, from the administrator's machine. orb_server is the role
-- `orb-usermgr serve` runs as: it reads and writes rows and owns nothing, so it cannot change
-- the layout; it may only read and add audit records (no UPDATE, DELETE or TRUNCATE, and the
-- audit table's triggers refuse them anyway), and only an owner could disable those triggers.
-- Workstations hold no database credentials at all: they sign in to the server.
--
-- Once, as a superuser:
--   CREATE ROLE orb_owner LOGIN PASSWORD '...';
--   CREATE ROLE orb_server LOGIN PASSWORD '...';
--   CREATE SCHEMA orb AUTHORIZATION orb_owner;
--   ALTER ROLE orb_owner SET search_path = orb;
--   ALTER ROLE orb_server SET search_path = orb;
-- Then, as orb_owner, make the store and run this file:
--   orb-usermgr --store postgresql://orb_owner@DBHOST/DB update-db
--   psql postgresql://orb_owner@DBHOST/DB -v ON_ERROR_STOP=1 -f server-role.sql
-- Run the file again after every update-db that adds a table.

REVOKE ALL ON SCHEMA orb FROM PUBLIC;
GRANT USAGE ON SCHEMA orb TO orb_server;
GRANT SELECT, INSERT, UPDATE, DELETE ON orb.users, orb.grants, orb.login_failures, orb.sessions
    TO orb_server;
GRANT SELECT ON orb.objects, orb.purviews, orb.store_layout TO orb_server;
-- The users counted by runs of ids, which adding or deleting a user brings up to date.
GRANT SELECT, INSERT, UPDATE, DELETE ON orb.user_id_runs TO orb_server;
GRANT SELECT, INSERT ON orb.audit TO orb_server;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA orb TO orb_server;
