#pragma once
// Whether a user can reach every control of a window on the screen in force: the window lies on the
// screen, and each visible control, scrolled into view where the window scrolls, shows whole in it.

#include <string>
#include <vector>

#include <QRect>
#include <QScrollArea>
#include <QWidget>

#include "platform/forms/forms.h"
#include "platform/forms/screen.h"

namespace reach {

inline QRect screenPixels() {
    const forms::ScreenMetrics s = forms::Screen();
    return QRect(0, 0, s.widthTwips / s.twipsPerPixelX, s.heightTwips / s.twipsPerPixelY);
}

inline void collect(const forms::Container& c, std::vector<const forms::Control*>& out) {
    for (const forms::Control* child : c.children()) {
        if (!child->Visible() || child->widget() == nullptr) continue;
        out.push_back(child);
        if (auto* inner = dynamic_cast<const forms::Container*>(child)) collect(*inner, out);
    }
}

// The visible controls that cannot be brought whole into view on the screen (name and index), and the
// window itself when it does not lie on the screen.
inline std::vector<std::string> unreachable(forms::Form& form, const QRect& screen = screenPixels()) {
    std::vector<std::string> out;
    QWidget* window = form.widget();
    if (!screen.contains(window->frameGeometry())) out.push_back(form.Name() + " (the window)");
    auto* view = window->findChild<QScrollArea*>();
    std::vector<const forms::Control*> controls;
    collect(form, controls);
    const QRect client = view ? QRect(view->viewport()->mapTo(window, QPoint(0, 0)), view->viewport()->size())
                              : window->rect();
    for (const forms::Control* c : controls) {
        QWidget* w = c->widget();
        // A frame larger than the view is reached through what it holds.
        if (dynamic_cast<const forms::Container*>(c) &&
            (w->width() > client.width() || w->height() > client.height()))
            continue;
        if (view) view->ensureWidgetVisible(w, 0, 0);
        if (!client.contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size())))
            out.push_back(c->Name() + (c->Index() >= 0 ? "(" + std::to_string(c->Index()) + ")" : ""));
    }
    return out;
}

} // namespace reach
