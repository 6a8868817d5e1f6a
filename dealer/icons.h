// The application icons, drawn by the library: a rounded tile in the
// product's colour with the product's mark.
#pragma once

#include <QByteArray>
#include <QPixmap>

namespace dealer {

// The icon drawn at `size` pixels square.
QPixmap DrawIcon(int size);

// The PNG bytes of an icon kind (DLR_ICON_APP, DLR_ICON_SMALL), drawn on
// first use and kept; empty for another kind.
const QByteArray& IconPng(int which);

}  // namespace dealer
