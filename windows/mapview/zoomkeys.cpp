/*
 * Routes a window's zoom commands to the zoom methods of one map view.
 */
#include "windows/mapview/zoomkeys.h"

#include "windows/common/zoomkeys.h"
#include "windows/mapview/mapview.h"

#include <QPointer>

void InstallZoomKeys(QWidget* window, MapView* view) {
    // QPointer turns null when the view is destroyed, so a later key press does nothing.
    const QPointer<MapView> shown(view);
    InstallZoomCommands(window, {[shown] { if (shown) shown->ZoomOut(); }, [shown] { if (shown) shown->ZoomIn(); },
                                 [shown] { if (shown) shown->ZoomActualSize(); },
                                 [shown] { if (shown) shown->ZoomWholeMap(); }});
}
