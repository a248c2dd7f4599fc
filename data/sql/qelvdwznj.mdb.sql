-- qelvdwznj.mdb: one late-fee ledger per enterprise (ZNJ<number>), made when an enterprise is first shown.
-- The layout version of the file's kind (qelv/domain/data_layouts.cpp).
PRAGMA user_version = 1;
