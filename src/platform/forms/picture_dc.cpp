// The device context of a picture box, kept apart so that only code drawing through it links the
// drawing layer.
#include "platform/forms/controls.h"
#include "platform/gdi/gdi.h"

namespace forms {

uint32_t PictureBox::hDC() {
    if (dc_ == 0) {
        ensureImage();
        dc_ = gdi::CreateImageDC(&image_);
        releaseDc_ = [dc = dc_] { gdi::DeleteDC(dc); };
    }
    return dc_;
}

} // namespace forms
