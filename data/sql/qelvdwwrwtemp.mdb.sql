-- qelvdwwrwtemp.mdb: an empty database, the blank start of files the program builds.
-- The layout version of the file's kind (qelv/domain/data_layouts.cpp).
PRAGMA user_version = 1;
