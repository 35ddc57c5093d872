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

// The picture's pixels as R, G, B rows; an empty picture for a null image. An alpha channel is
// dropped, not blended.
Picture PictureOfImage(const QImage& image);

} // namespace album
