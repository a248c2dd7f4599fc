-- qelvDL.mdb: special pollution-equivalent values.
-- The layout version of the file's kind (qelv/domain/data_layouts.cpp).
PRAGMA user_version = 1;

CREATE TABLE "dl" (
  "BainHao" TEXT(20) COLLATE NOCASE CHECK (length("BainHao") <= 20),
  "DangLiangMingCheng" TEXT(50) COLLATE NOCASE CHECK (length("DangLiangMingCheng") <= 50),
  "DangLiangJiBie" TEXT(20) COLLATE NOCASE CHECK (length("DangLiangJiBie") <= 20),
  "DangLiang" DOUBLE CHECK (typeof("DangLiang") IN ('integer','real','null')),
  "DangLiangLeiXing" TEXT(50) COLLATE NOCASE CHECK (length("DangLiangLeiXing") <= 50)
);

