-- qelvSetUp.mdb: operators, the payee bureau, the notice texts and the late-fee settings.
-- The layout version of the file's kind (qelv/domain/data_layouts.cpp).
PRAGMA user_version = 2;

CREATE TABLE "User" (
  "UserName" TEXT(50) COLLATE NOCASE CHECK (length("UserName") <= 50) NOT NULL,
  "PassWord" TEXT(255) COLLATE NOCASE CHECK (length("PassWord") <= 255)
);

CREATE TABLE "hbj" (
  "DanWeiMingCheng" TEXT(100) COLLATE NOCASE CHECK (length("DanWeiMingCheng") <= 100),
  "KaiHuYingHang" TEXT(100) COLLATE NOCASE CHECK (length("KaiHuYingHang") <= 100),
  "ZhangHao" TEXT(50) COLLATE NOCASE CHECK (length("ZhangHao") <= 50),
  "WeiTuoID" TEXT(50) COLLATE NOCASE CHECK (length("WeiTuoID") <= 50)
);

CREATE TABLE "tz" (
  "FaLvFaGui" LONGTEXT COLLATE NOCASE,
  "JiaoKuanQiXian" LONGTEXT COLLATE NOCASE,
  "KaiHuYinHang" TEXT(100) COLLATE NOCASE CHECK (length("KaiHuYinHang") <= 100),
  "ZhangHao" TEXT(50) COLLATE NOCASE CHECK (length("ZhangHao") <= 50),
  "YiYi" LONGTEXT COLLATE NOCASE,
  "DianHua" TEXT(50) COLLATE NOCASE CHECK (length("DianHua") <= 50),
  "ShouKuanDanWei" TEXT(100) COLLATE NOCASE CHECK (length("ShouKuanDanWei") <= 100),
  "JiaoDuiRen" TEXT(50) COLLATE NOCASE CHECK (length("JiaoDuiRen") <= 50)
);

CREATE TABLE "znj" (
  "ZhiNaJinXiTong" YESNO CHECK (typeof("ZhiNaJinXiTong") IN ('integer','null')) NOT NULL DEFAULT 0,
  "QiShiTianShu" SMALLINT CHECK (typeof("QiShiTianShu") IN ('integer','null') AND "QiShiTianShu" BETWEEN -32768 AND 32767) DEFAULT 0,
  "BiLi" SINGLE CHECK (typeof("BiLi") IN ('integer','real','null')) DEFAULT 0
);

-- The first operator, admin with the password admin, kept as its salted hash as every password is;
-- change the password in 系统管理 > 用户管理 after the first login.
INSERT INTO "User" (UserName, PassWord)
VALUES ('admin', '$pbkdf2-sha256$600000$+4DfPXI82gQl13L6BljRdg$hGFQfgmoalXCMG1STDTd79qxqlLvmnUH0rtK9SSmLEY');
INSERT INTO tz (FaLvFaGui, JiaoKuanQiXian, KaiHuYinHang, ZhangHao, YiYi, DianHua, ShouKuanDanWei, JiaoDuiRen)
VALUES ('', '', '', '', '', '', '', '');
INSERT INTO znj (ZhiNaJinXiTong, QiShiTianShu, BiLi) VALUES (0, 0, 0);
