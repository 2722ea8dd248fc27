-- A wiki part way through the migration to file and filerevision: both
-- sets of tables hold Map.png's two versions, the older tables with the
-- uploader's name in the row. filerevision also holds a version of
-- 20230306000000 the older tables lack.
CREATE TABLE `image` (
  `img_name` varbinary(255) NOT NULL DEFAULT '',
  `img_size` int(10) unsigned NOT NULL DEFAULT 0,
  `img_description` tinyblob NOT NULL,
  `img_user` int(10) unsigned NOT NULL DEFAULT 0,
  `img_user_text` varbinary(255) NOT NULL DEFAULT '',
  `img_timestamp` varbinary(14) NOT NULL DEFAULT '',
  `img_sha1` varbinary(32) NOT NULL DEFAULT '',
  PRIMARY KEY (`img_name`)
);
INSERT INTO `image` VALUES ('Map.png',1200,'Bigger map',1,'Carol','20230305110000','abc');
CREATE TABLE `oldimage` (
  `oi_name` varbinary(255) NOT NULL DEFAULT '',
  `oi_archive_name` varbinary(255) NOT NULL DEFAULT '',
  `oi_size` int(10) unsigned NOT NULL DEFAULT 0,
  `oi_description` tinyblob NOT NULL,
  `oi_user` int(10) unsigned NOT NULL DEFAULT 0,
  `oi_user_text` varbinary(255) NOT NULL,
  `oi_timestamp` binary(14) NOT NULL DEFAULT '',
  `oi_deleted` tinyint(3) unsigned NOT NULL DEFAULT 0,
  `oi_sha1` varbinary(32) NOT NULL DEFAULT ''
);
INSERT INTO `oldimage` VALUES ('Map.png','20230305110000!Map.png',300,'First map',2,'Dave Jones','20230301090000',0,'ghi');
CREATE TABLE `file` (
  `file_id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `file_name` varbinary(255) NOT NULL,
  `file_latest` bigint(20) unsigned NOT NULL,
  `file_type` smallint(5) unsigned NOT NULL,
  `file_deleted` smallint(5) unsigned NOT NULL,
  PRIMARY KEY (`file_id`)
);
INSERT INTO `file` VALUES (1,'Map.png',4,1,0);
CREATE TABLE `filerevision` (
  `fr_id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `fr_file` bigint(20) unsigned NOT NULL,
  `fr_size` bigint(20) unsigned NOT NULL DEFAULT 0,
  `fr_description_id` bigint(20) unsigned NOT NULL,
  `fr_actor` bigint(20) unsigned NOT NULL,
  `fr_timestamp` binary(14) NOT NULL,
  `fr_sha1` varbinary(32) NOT NULL DEFAULT '',
  `fr_archive_name` varbinary(255) NOT NULL DEFAULT '',
  `fr_deleted` smallint(5) unsigned NOT NULL,
  PRIMARY KEY (`fr_id`)
);
INSERT INTO `filerevision` VALUES (2,1,300,1,2,'20230301090000','ghi','20230305110000!Map.png',0),(3,1,1200,2,1,'20230305110000','abc','20230306000000!Map.png',0),(4,1,70,3,1,'20230306000000','pqr','',0);
CREATE TABLE `actor` (
  `actor_id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `actor_user` int(10) unsigned DEFAULT NULL,
  `actor_name` varbinary(255) NOT NULL,
  PRIMARY KEY (`actor_id`)
);
INSERT INTO `actor` VALUES (1,1,'Carol'),(2,2,'Dave Jones');
CREATE TABLE `comment` (
  `comment_id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `comment_hash` int(11) NOT NULL,
  `comment_text` blob NOT NULL,
  `comment_data` blob DEFAULT NULL,
  PRIMARY KEY (`comment_id`)
);
INSERT INTO `comment` VALUES (1,0,'First map',NULL),(2,0,'Bigger map',NULL),(3,0,'Smaller map',NULL);
INSERT INTO `image` VALUES ('Map.png',1200,'',1,'20230305110000','abc'),('Logo.png',10,'Own words',1,'20230305120000','def'),('Plain.png',20,'',1,'20230305130000','ghi');
INSERT INTO `image_comment_temp` VALUES ('Map.png',2),('Logo.png',1);
INSERT INTO `actor` VALUES (1,1,'Carol');
INSERT INTO `comment` VALUES (1,0,'First map',NULL),(2,0,'Bigger map',NULL);
INSERT INTO `filearchive` (`fa_id`,`fa_name`,`fa_archive_name`,`fa_storage_group`,`fa_storage_key`,`fa_deleted_user`,`fa_deleted_timestamp`,`fa_deleted_reason_id`,`fa_size`,`fa_width`,`fa_height`,`fa_metadata`,`fa_bits`,`fa_media_type`,`fa_major_mime`,`fa_minor_mime`,`fa_description_id`,`fa_actor`,`fa_timestamp`,`fa_deleted`,`fa_sha1`) VALUES (1,'Old_logo.jpg',NULL,'deleted','jkl.jpg',1,'20240101000000',1,40,1,1,'',8,'BITMAP','image','jpeg',1,2,'20230302000000',0,'jkl');
