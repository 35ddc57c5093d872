#pragma once
// Album pictures as Qt decodes them: the one reading rule of every place that shows an album
// item from its own file, and the pictures that the windows hold as QImage (a decoded bitmap, a
// movie frame) handed to the album's JPEG encoder and thumbnail maker, which work on plain RGB
// rows.
#include "morvane/formats/AlbumThumb.h"

#include <string>

class QImage;

namespace album {

// The picture in a regular file, of any type Qt decodes, told by its content rather than its
// name; null when it cannot be read or is larger than MaxPictureSide / MaxPicturePixels.
QImage ReadPicture(const std::string& path);

// True when ReadPicture finds a picture of a type it decodes in the file, judged from its
// header without decoding it: the album shows such a file as a picture whatever its name.
bool IsPictureFile(const std::string& path);

// True when the file's content is a JPEG picture (a file that may be copied as a JPEG as it is).
bool IsJpegFile(const std::string& path);

// The picture as 24-bit colour; transparent parts lie on white, as the album and the printed
// sheet show them. A picture without transparency is only converted.
QImage OnWhite(const QImage& image);

// The picture's pixels as R, G, B rows, transparent parts on white; an empty picture for a null
// image.
Picture PictureOfImage(const QImage& image);

// Makes the thumbnail of the picture file `source` of any type ReadPicture decodes (a JPEG
// through libjpeg's scaled decoding). As WriteThumbnail; false with a message when the picture
// cannot be read.
bool MakePictureThumbnail(const std::string& source, const std::string& target, int boxWidth, int boxHeight,
                          std::string& error, bool* diskFull = nullptr);

} // namespace album
