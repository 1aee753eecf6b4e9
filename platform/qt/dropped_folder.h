// The folder that a drop onto a folder field stands for.
#pragma once

#include <QString>

class QMimeData;

namespace framework {

// The local path of the one folder dropped, or of the folder of the one file
// dropped; empty when the drop holds no URL, more than one, a URL that is not a
// file of this computer, or a path that does not exist.
QString DroppedFolder(const QMimeData& data);

}  // namespace framework
