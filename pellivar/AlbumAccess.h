#pragma once
// Owners of the library's album reader and writer for C++ callers: the handle is closed with
// its owner. The calls are the library's own (pellivar/Pellivar.h).
#include "pellivar/Pellivar.h"

#include <memory>

namespace pellivar {

// One reading of an album: the file is read once, at construction.
class AlbumReader {
public:
    explicit AlbumReader(const char* albumFile) : reader_(open_album_prof_reader(0, albumFile)) {}

    int Int(const char* section, const char* key, int radix) const {
        return read_album_prof_int(reader_.get(), section, key, radix);
    }
    int IndexData(const char* section, int index, int size, char* out) const {
        return read_album_prof_idx_data(reader_.get(), section, index, size, out);
    }
    int Data(const char* section, AlbumItem* item) const { return read_album_prof_data(reader_.get(), section, item); }

private:
    struct Close {
        void operator()(AlbumProfReader* r) const { close_album_prof_reader(r); }
    };
    std::unique_ptr<AlbumProfReader, Close> reader_;
};

// One writing of an album: changes are kept in memory and written by Save in one go.
class AlbumWriter {
public:
    explicit AlbumWriter(const char* albumFile) : writer_(open_album_prof_writer(0, albumFile)) {}

    int Int(const char* section, const char* key, int radix, int value) {
        return write_album_prof_int(writer_.get(), section, key, radix, value);
    }
    int IndexData(const char* section, int index, char* path) {
        return write_album_prof_idx_data(writer_.get(), section, index, path);
    }
    int Data(const char* section, const AlbumItem* item) { return write_album_prof_data(writer_.get(), section, item); }
    int Save() { return save_album_prof_writer(writer_.get()); }

private:
    struct Close {
        void operator()(AlbumProfWriter* w) const { close_album_prof_writer(w); }
    };
    std::unique_ptr<AlbumProfWriter, Close> writer_;
};

} // namespace pellivar
