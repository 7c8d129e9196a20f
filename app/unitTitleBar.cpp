/*
 * Decides whether the toolkit would draw the window title bars itself, and supplies a replacement
 * bar for such windows. ToolkitDrawsTitleBars checks the platform name and the environment switch,
 * then probes the compositor over a private Wayland connection, and keeps the answer for the rest
 * of the process. Install makes the window frameless and parents the bar to it. The bar then
 * filters the window's events: it takes room at the top on the first Show, follows each Resize,
 * and repaints when the activation, title or icon changes.
 */
#include "app/unitTitleBar.h"

#include <dlfcn.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace kestrix {

namespace {

constexpr int kButtonWidth = 22;
constexpr int kIconSize = 16;
// The gap round the icon and the text; the bar's height is the larger of font height and icon
// size, plus twice this.
constexpr int kInset = 4;

// The Wayland client library, opened only when the window is on Wayland (where the toolkit
// has loaded it already): linked into the program, it would be loaded and relocated at every
// start on X too. Null members when the library or one of its names is missing.
struct TWaylandClient
{
    // Each name is looked up with dlsym; a missing one leaves its member null, which Complete
    // reports.
    explicit TWaylandClient(void* library)
        : Connect(reinterpret_cast<decltype(&wl_display_connect)>(
              dlsym(library, "wl_display_connect"))),
          Roundtrip(reinterpret_cast<decltype(&wl_display_roundtrip)>(
              dlsym(library, "wl_display_roundtrip"))),
          Disconnect(reinterpret_cast<decltype(&wl_display_disconnect)>(
              dlsym(library, "wl_display_disconnect"))),
          MarshalFlags(reinterpret_cast<decltype(&wl_proxy_marshal_flags)>(
              dlsym(library, "wl_proxy_marshal_flags"))),
          GetVersion(reinterpret_cast<decltype(&wl_proxy_get_version)>(
              dlsym(library, "wl_proxy_get_version"))),
          AddListener(reinterpret_cast<decltype(&wl_proxy_add_listener)>(
              dlsym(library, "wl_proxy_add_listener"))),
          Destroy(
              reinterpret_cast<decltype(&wl_proxy_destroy)>(dlsym(library, "wl_proxy_destroy"))),
          RegistryInterface(
              static_cast<const wl_interface*>(dlsym(library, "wl_registry_interface")))
    {
    }

    // True only when every function and the registry interface were found; the probe calls none of
    // them otherwise.
    [[nodiscard]] bool Complete() const
    {
        return Connect != nullptr && Roundtrip != nullptr && Disconnect != nullptr &&
               MarshalFlags != nullptr && GetVersion != nullptr && AddListener != nullptr &&
               Destroy != nullptr && RegistryInterface != nullptr;
    }

    decltype(&wl_display_connect) Connect;
    decltype(&wl_display_roundtrip) Roundtrip;
    decltype(&wl_display_disconnect) Disconnect;
    decltype(&wl_proxy_marshal_flags) MarshalFlags;
    decltype(&wl_proxy_get_version) GetVersion;
    decltype(&wl_proxy_add_listener) AddListener;
    decltype(&wl_proxy_destroy) Destroy;
    // A data symbol, not a function: the interface description needed to create the registry
    // proxy.
    const wl_interface* RegistryInterface;
};

// Asks the compositor, over a connection of its own, whether it offers decorations drawn
// on its side; the toolkit takes them wherever they are offered.
bool CompositorOffersDecorations()
{
    // A connection handed over by the compositor serves one client only: the toolkit's.
    if (std::getenv("WAYLAND_SOCKET") != nullptr) {
        // Answering true makes ToolkitDrawsTitleBars answer false, so every failure below settles
        // on that side.
        return true;
    }
    // Kept open: the toolkit holds the library for the life of the process anyway.
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return true;  // the toolkit cannot speak Wayland either, and ends the start
    }
    const TWaylandClient client(library);
    if (!client.Complete()) {
        return true;
    }
    // A null name lets the library choose the display from the environment, as the toolkit's own
    // connection does.
    wl_display* display = client.Connect(nullptr);
    if (display == nullptr) {
        return true;  // the toolkit cannot reach it either, and ends the start
    }
    // Set only by the global callback, so it stays false when no global of that name is announced.
    bool offered = false;
    // Captureless lambdas convert to plain function pointers; the first entry handles announced
    // globals, the second ignores removals.
    static constexpr wl_registry_listener kListener = {
        [](void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
            // Matched by name alone; the offered version is not checked.
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
                *static_cast<bool*>(data) = true;
            }
        },
        [](void*, wl_registry*, std::uint32_t) {},
    };
    auto* displayProxy = reinterpret_cast<wl_proxy*>(display);
    // The display's get-registry request, marshalled by hand with the display's version and no
    // flags.
    wl_proxy* registry =
        client.MarshalFlags(displayProxy, WL_DISPLAY_GET_REGISTRY, client.RegistryInterface,
                            client.GetVersion(displayProxy), 0, nullptr);
    if (registry != nullptr) {
        // The listener's table is laid out as the library's generic one: a list of functions.
        client.AddListener(
            registry,
            reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&kListener)),
            &offered);
        // One roundtrip is enough: the compositor announces its globals in reply to the registry
        // request, before it answers the roundtrip's sync.
        client.Roundtrip(display);
        // Destroyed before the disconnect, because disconnecting does not free proxies.
        client.Destroy(registry);
    }
    client.Disconnect(display);
    return offered;
}

}  // namespace

bool ToolkitDrawsTitleBars()
{
    // Computed on the first call and kept, because the probe opens a connection to the compositor.
    static const bool draws = [] {
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
            return false;
        }
        const char* disabled = std::getenv("QT_WAYLAND_DISABLE_WINDOWDECORATION");
        // Any non-empty value other than "0" disables the decorations: "1" returns false here,
        // while "" or "0" go on to the probe.
        if (disabled != nullptr && *disabled != '\0' && std::strcmp(disabled, "0") != 0) {
            return false;
        }
        return !CompositorOffersDecorations();
    }();
    return draws;
}

// The bar is parented to the window, so the window owns it; the private constructor leaves Install
// as the only way to create one.
TTitleBar* TTitleBar::Install(QWidget& window)
{
    return new TTitleBar(window);
}

TTitleBar::TTitleBar(QWidget& window) : QWidget(&window), Window(window)
{
    setObjectName(QStringLiteral("TitleBar"));
    const Qt::WindowFlags flags = Window.windowFlags();
    const bool customised = (flags & Qt::CustomizeWindowHint) != 0;
    const bool minimisable = customised ? (flags & Qt::WindowMinimizeButtonHint) != 0
                                        : Window.windowType() == Qt::Window;
    // Without CustomizeWindowHint, a plain Qt::Dialog gets close but no minimise, since its type
    // is not Qt::Window; with the hint, only the requested buttons appear.
    const bool closable = !customised || (flags & Qt::WindowCloseButtonHint) != 0;
    // The toolkit keeps its frame for a window that asks for any box or title of the system's.
    Window.setWindowFlags((flags & (Qt::WindowType_Mask | Qt::MSWindowsFixedSizeDialogHint)) |
                          Qt::FramelessWindowHint);

    auto* row = new QHBoxLayout(this);
    // The left margin keeps the buttons clear of the icon that paintEvent draws; the stretch
    // pushes them to the right end.
    row->setContentsMargins(kInset + kIconSize + kInset, 2, kInset, 2);
    row->setSpacing(2);
    row->addStretch();
    const auto makeButton = [this, row](QStyle::StandardPixmap picture, const QString& name) {
        auto* button = new QToolButton(this);
        button->setIcon(style()->standardIcon(picture, nullptr, this));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);  // as a system title bar's: reached by the pointer
        button->setToolTip(name);
        button->setAccessibleName(name);
        button->setFixedWidth(kButtonWidth);
        row->addWidget(button);
        return button;
    };
    if (minimisable) {
        // A button that is not made stays null; paintEvent and the getters expect that.
        btnMinimise = makeButton(QStyle::SP_TitleBarMinButton, tr("Minimize"));
        connect(btnMinimise, &QToolButton::clicked, this, [this] { Window.showMinimized(); });
    }
    if (closable) {
        btnClose = makeButton(QStyle::SP_TitleBarCloseButton, tr("Close"));
        connect(btnClose, &QToolButton::clicked, this, [this] { Window.close(); });
    }
    // With a 13-pixel font: max(13, 16) + 2 × 4 = 24 pixels.
    setFixedHeight(std::max(fontMetrics().height(), kIconSize) + 2 * kInset);
    // Without this filter the first Show would go unseen and no room would be taken, hence
    // Install's rule to call it before the window is shown.
    Window.installEventFilter(this);
}

bool TTitleBar::eventFilter(QObject* watched, QEvent* event)
{
    // The filter never consumes an event; it only reacts to the window's.
    if (watched == &Window) {
        switch (event->type()) {
            case QEvent::Show:
                TakeRoom();
                break;
            case QEvent::Resize:
                // Keeps the bar across the full width; its height stays fixed.
                setGeometry(0, 0, Window.width(), height());
                break;
            case QEvent::ActivationChange:
            case QEvent::WindowTitleChange:
            case QEvent::WindowIconChange:
                update();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TTitleBar::TakeRoom()
{
    // Show arrives again after every hide, and the window must grow only once.
    if (RoomTaken) {
        return;
    }
    RoomTaken = true;
    const int room = height();
    // A layout places the content below a larger top margin; without one, each direct child widget
    // other than the bar is moved down by hand.
    if (QLayout* layout = Window.layout()) {
        QMargins margins = Window.contentsMargins();
        margins.setTop(margins.top() + room);
        Window.setContentsMargins(margins);
        layout->invalidate();
    } else {
        for (QWidget* child : Window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child != this && !child->isWindow()) {
                child->move(child->pos() + QPoint(0, room));
            }
        }
    }
    const QSize grown = Window.size() + QSize(0, room);
    // For a fixed-size window, resize would be clamped by the equal minimum and maximum; for
    // example, fixed 300×200 with a 24-pixel bar becomes fixed 300×224.
    if (Window.minimumSize() == Window.maximumSize()) {
        Window.setFixedSize(grown);
    } else {
        Window.resize(grown);
    }
    setGeometry(0, 0, Window.width(), room);
    // Raised so that no sibling still reaching into the top strip covers it.
    raise();
    show();
}

void TTitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette::ColorGroup group =
        Window.isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const QColor base = palette().color(group, QPalette::Highlight);
    QLinearGradient fill(0, 0, 0, height());
    // An inactive window gets paler factors (170 to 150, against 140 to 110), so the bar fades.
    fill.setColorAt(0, base.lighter(Window.isActiveWindow() ? 140 : 170));
    fill.setColorAt(1, base.lighter(Window.isActiveWindow() ? 110 : 150));
    painter.fillRect(rect(), fill);
    painter.setPen(base.darker(120));
    painter.drawLine(0, height() - 1, width(), height() - 1);

    QIcon icon = Window.windowIcon();
    if (icon.isNull()) {
        // Falls back to the application's icon when the window has none.
        icon = QGuiApplication::windowIcon();
    }
    icon.paint(&painter, QRect(kInset, (height() - kIconSize) / 2, kIconSize, kIconSize));
    const int textLeft = kInset + kIconSize + kInset;
    int textRight = width() - kInset;
    // The title stops before the leftmost button: with a width of 300 and close at x = 276,
    // textRight is 272.
    for (const QToolButton* button : {btnMinimise, btnClose}) {
        if (button != nullptr) {
            textRight = std::min(textRight, button->x() - kInset);
        }
    }
    QFont titleFont = font();
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(palette().color(group, QPalette::WindowText));
    // The width is clamped at zero, so a bar narrower than its parts draws nothing rather than a
    // negative rectangle.
    const QRect textArea(textLeft, 0, std::max(textRight - textLeft, 0), height());
    painter.drawText(
        textArea, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(titleFont).elidedText(Window.windowTitle(), Qt::ElideRight, textArea.width()));
}

void TTitleBar::mousePressEvent(QMouseEvent* event)
{
    // startSystemMove returns false where the platform cannot move the window; the press then gets
    // the default handling.
    if (event->button() == Qt::LeftButton && Window.windowHandle() != nullptr &&
        Window.windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace kestrix
