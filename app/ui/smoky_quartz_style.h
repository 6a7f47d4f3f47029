// The window's dark "smoky quartz" look: Fusion style with a smoky grey-brown palette.
#pragma once

class QApplication;

namespace pavonis {

void ApplySmokyQuartzStyle(QApplication& application);

} // namespace pavonis
