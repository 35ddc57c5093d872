#pragma once
// libPellivar.so: the settings and path library.
//
// Reads and writes the settings files (the machine settings "QUENTARO.INI" in the Windows
// folder, the user configuration "USERCONF/USER.CNF" under the top folder, album files
// "quen.alb", the log-folder settings "QUENTARO.CNF") and offers the path, text and file
// helpers the program and the print libraries share.
//
// Texts are zero-terminated UTF-8; on disk they are in the ANSI code page. Byte limits of the
// files (comments, paths) count code-page bytes. Every buffer belongs to the caller; no
// function writes past the size it is given, and a path buffer without a size is
// PELLIVAR_MAX_PATH bytes. Paths use "/"; a path loses every trailing "/" where stated.
// Every write replaces its file atomically, so there is no cache to flush.
#include "pellivar/AlbumItem.h"
#include "pellivar/GraphConf.h"
#include "pellivar/WindowPlacement.h"
#include "platform/sys/Export.h"

#define PELLIVAR_MAX_PATH 260

// Result codes.
#define PELLIVAR_OK 1
#define PELLIVAR_NO_MEMORY (-1020)       // a working buffer could not be had
#define PELLIVAR_TOO_MANY (-1030)        // more than 1024 digits, or a list text of 1024 or more
#define PELLIVAR_NOT_A_DIGIT (-1031)     // a digit-array value outside 0..9
#define PELLIVAR_PATH_TOO_LONG (-2000)   // a path longer than 260 code-page bytes
#define PELLIVAR_INI_WRITE (-2001)       // a write to the named ini file failed
#define PELLIVAR_NOT_CONFIGURED (-2004)  // no top or log folder in "QUENTARO.INI"
#define PELLIVAR_UCONF_WRITE (-2005)     // a write to "USER.CNF" failed
#define PELLIVAR_NO_VALUE (-2006)        // the value is missing or empty and has no default
#define PELLIVAR_LOGCONF_WRITE (-2007)   // a write to "QUENTARO.CNF" failed
#define PELLIVAR_ALBUM_WRITE (-2009)     // a write to an album file failed

// ffcopy and ffmove.
#define PELLIVAR_FF_OPEN (-12)
#define PELLIVAR_FF_WRITE (-15)
#define PELLIVAR_FF_READ (-16)

// User configuration "USER.CNF" and the folder keys.
MORVANE_EXPORT int path_uconf_dir(char* out);
MORVANE_EXPORT int set_uconf_string(const char* section, const char* key, char* value);
MORVANE_EXPORT int get_uconf_string(const char* section, const char* key, int size, char* out);
MORVANE_EXPORT int set_uconf_int(const char* section, const char* key, int radix, int value);
MORVANE_EXPORT int get_uconf_int(const char* section, const char* key, int radix);
MORVANE_EXPORT int set_graph_conf(GraphConf* conf);
MORVANE_EXPORT int get_graph_conf(GraphConf* out);
MORVANE_EXPORT int set_graph_line(int n, const LineConf* line);
MORVANE_EXPORT int get_graph_line(int n, LineConf* out);
MORVANE_EXPORT void set_color_rgb(int index, ColorRGB* out);
MORVANE_EXPORT int set_uconf_index_data(const char* section, int n, char* value);
MORVANE_EXPORT int get_uconf_index_data(const char* section, int n, int size, char* out);
MORVANE_EXPORT int set_uconf_array(const char* section, const char* key, int count, const int* values);
MORVANE_EXPORT int get_uconf_array(const char* section, const char* key, int count, int* values);
MORVANE_EXPORT int set_uconf_int_array(const char* section, const char* key, int count, const int* values);
MORVANE_EXPORT int get_uconf_int_array(const char* section, const char* key, int count, int* values);

// Private-profile access. iniFile is a path, or a bare name for a file in the Windows folder.
// The raw writers and deleters return non-zero for success and 0 for failure.
MORVANE_EXPORT int set_prof_path(const char* section, const char* key, char* path, const char* iniFile);
MORVANE_EXPORT int get_prof_path(const char* section, const char* key, const char* iniFile, int size, char* out);
MORVANE_EXPORT int set_prof_string(const char* section, const char* key, char* value, const char* iniFile);
MORVANE_EXPORT int get_prof_string(const char* section, const char* key, const char* iniFile, int size, char* out);
MORVANE_EXPORT int set_prof_int(const char* section, const char* key, int radix, int value, const char* iniFile);
MORVANE_EXPORT int get_prof_int(const char* section, const char* key, int radix, const char* iniFile);
MORVANE_EXPORT int set_prof_time(const char* section, const char* key, int value, const char* iniFile);
MORVANE_EXPORT int get_prof_time(const char* section, const char* key, const char* iniFile);
MORVANE_EXPORT int del_prof_entry(const char* section, const char* key, const char* iniFile);
MORVANE_EXPORT int del_prof_section(const char* section, const char* iniFile);
MORVANE_EXPORT int get_all_section(const char* iniFile, int maxCount, int stride, char* rows);
MORVANE_EXPORT int get_all_entry(const char* iniFile, const char* section, int maxCount, int keyStride,
                                 int valueSize, char* rows);
MORVANE_EXPORT int set_window_place(const char* key, const WINDOWPLACEMENT* placement);
MORVANE_EXPORT int get_window_place(const char* key, WINDOWPLACEMENT* placement);
MORVANE_EXPORT int set_array_int(const char* section, const char* key, int count, const int* values,
                                 const char* iniFile);
MORVANE_EXPORT int get_array_int(const char* section, const char* key, const char* iniFile, int count, int* values);

MORVANE_EXPORT int set_top_dir(char* path);
MORVANE_EXPORT int get_top_dir(char* out);
MORVANE_EXPORT int set_log_dir(char* path);
MORVANE_EXPORT int get_log_dir(char* out);

// Album files; n is a record number that is never used. An empty albumFile means "quen.alb"
// in the log folder.
MORVANE_EXPORT int set_diary_album_int(int n, const char* section, const char* key, int value);
MORVANE_EXPORT int get_diary_album_int(int n, const char* section, const char* key);
MORVANE_EXPORT int set_diary_album_idx_path(int n, const char* section, int index, char* path);
MORVANE_EXPORT int get_diary_album_idx_path(int n, const char* section, int index, int size, char* out);
MORVANE_EXPORT int set_diary_album_data(int n, const char* section, const AlbumItem* item);
MORVANE_EXPORT int get_diary_album_data(int n, const char* section, AlbumItem* item);

// Paths, texts and files.
MORVANE_EXPORT char* make_pathname(const char* dir, const char* name, char* out);
MORVANE_EXPORT int del_last_dirmark(char* s);
MORVANE_EXPORT int set_null(char* s);
MORVANE_EXPORT int delete_dir(const char* path);
// Returns the code-page bytes kept.
MORVANE_EXPORT int adjust_string(char* s, int max);
MORVANE_EXPORT char* blk_skip(char* s);
MORVANE_EXPORT int blk_del(char* s);
MORVANE_EXPORT int str_multibyte(const char* s);
MORVANE_EXPORT int CopyDir(const char* src, const char* dst);
MORVANE_EXPORT int ffcopy(const char* src, const char* dst);
MORVANE_EXPORT int ffmove(const char* src, const char* dst);

// Files under the log folder and the log-folder settings.
MORVANE_EXPORT int path_log_confs(int kind, char* out);
MORVANE_EXPORT int path_log_files(int kind, int n, char* out);
MORVANE_EXPORT int set_log_int(const char* section, const char* key, int radix, int value);
MORVANE_EXPORT int get_log_int(const char* section, const char* key, int radix);
MORVANE_EXPORT int set_album_prof_int(int n, const char* section, const char* key, int radix, int value,
                                      const char* albumFile);
MORVANE_EXPORT int get_album_prof_int(int n, const char* section, const char* key, int radix, const char* albumFile);
MORVANE_EXPORT int set_album_prof_idx_data(int n, const char* section, int index, char* path, const char* albumFile);
MORVANE_EXPORT int get_album_prof_idx_data(int n, const char* section, int index, int size, char* out,
                                           const char* albumFile);
MORVANE_EXPORT int set_album_prof_data(int n, const char* section, const AlbumItem* item, const char* albumFile);
MORVANE_EXPORT int get_album_prof_data(int n, const char* section, AlbumItem* item, const char* albumFile);

// An album read once. The reader reads and parses the file when it is opened; each of its
// reads then gives what the get_album_prof_ function of that name gives on the file as it was
// at the opening, without reading the file again, so reading every item of an album costs one
// reading of it. A reader holds no lock and sees no later change of the file: open one for
// each reading of an album, never keep one. Null only when no memory was left; a read of null
// gives what the function gives out of memory.
typedef struct AlbumProfReader AlbumProfReader;
MORVANE_EXPORT AlbumProfReader* open_album_prof_reader(int n, const char* albumFile);
MORVANE_EXPORT void close_album_prof_reader(AlbumProfReader* reader);
MORVANE_EXPORT int read_album_prof_int(const AlbumProfReader* reader, const char* section, const char* key, int radix);
MORVANE_EXPORT int read_album_prof_idx_data(const AlbumProfReader* reader, const char* section, int index, int size,
                                            char* out);
MORVANE_EXPORT int read_album_prof_data(const AlbumProfReader* reader, const char* section, AlbumItem* item);

// An album written in one save. The writer reads the file when it is opened; each of its
// writes changes the album as the set_album_prof_ function of that name would, with the same
// result, but in memory; save_album_prof_writer writes the whole file once (1, -2004 without a
// log folder, -2009 when the file could not be read at the opening or cannot be written, with
// errno as the write left it), and nothing at all when no write changed anything. Closing
// without a save writes nothing.
typedef struct AlbumProfWriter AlbumProfWriter;
MORVANE_EXPORT AlbumProfWriter* open_album_prof_writer(int n, const char* albumFile);
MORVANE_EXPORT void close_album_prof_writer(AlbumProfWriter* writer);
MORVANE_EXPORT int write_album_prof_int(AlbumProfWriter* writer, const char* section, const char* key, int radix,
                                        int value);
MORVANE_EXPORT int write_album_prof_idx_data(AlbumProfWriter* writer, const char* section, int index, char* path);
MORVANE_EXPORT int write_album_prof_data(AlbumProfWriter* writer, const char* section, const AlbumItem* item);
MORVANE_EXPORT int save_album_prof_writer(AlbumProfWriter* writer);
