// platform/ui/qt/form_window.cpp
#include "platform/ui/qt/form_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>
#include <algorithm>

#include "platform/ui/file_lists.h"
#include "platform/ui/qt/qt_ui.h"
#include "platform/ui/ui.h"

namespace platform::ui::qt {
namespace {

int Px(int32_t twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A separator line in one of the two system colours; a shadow line over a highlight line one pixel
// below it gives the etched look.
class LineWidget : public QWidget {
 public:
    LineWidget(Line& line, QWidget* parent) : QWidget(parent), line_(line) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

 protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor c = line_.colour == Line::Colour::kButtonShadow ? palette().color(QPalette::Dark)
                                                               : palette().color(QPalette::Light);
        if (line_.colour == Line::Colour::kButtonHighlight) c = Qt::white;
        p.setPen(c);
        p.drawLine(0, 0, width() - 1, height() - 1);
    }

 private:
    Line& line_;
};

// The wizard picture: a calm gradient with the product's mark drawn in code.
QPixmap PictureOf(const std::string& name, QSize size) {
    QPixmap pixmap(size.isEmpty() ? QSize(1, 1) : size);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 0, pixmap.height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    g.setColorAt(1, QColor(0x9d, 0xc3, 0xe6));
    p.fillRect(pixmap.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 180), 3));
    int w = pixmap.width();
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPoint(w / 2, pixmap.height() / 3), w / 6 + i * w / 8, w / 6 + i * w / 8);
    (void)name;
    return pixmap;
}

int16_t KeyCodeOf(int qt_key) {
    switch (qt_key) {
        case Qt::Key_Left:
            return kKeyLeft;
        case Qt::Key_Right:
            return kKeyRight;
        case Qt::Key_Up:
            return kKeyUp;
        case Qt::Key_Down:
            return kKeyDown;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kKeyReturn;
        default:
            return 0;
    }
}

}  // namespace

QString FormWindow::ObjectName(const Control& control) {
    QString name = Q(control.Name());
    if (control.Index() >= 0) name += QString("(%1)").arg(control.Index());
    return name;
}

FormWindow::FormWindow(Form& form, QWidget* parent) : QDialog(parent), form_(form) {
    setObjectName(Q(form.Name()));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    for (Control* c : form_.Controls()) widgets_[c] = Build(*c);
    // Second pass: containers exist now, whatever the order in which controls were made.
    for (Control* c : form_.Controls()) {
        if (c->Container() != nullptr) widgets_[c]->setParent(WidgetOf(*c->Container()));
    }
    // Stacking follows the control collection: a later control lies over an earlier one; lines
    // lie under everything, as the platform draws them.
    for (Control* c : form_.Controls()) widgets_[c]->raise();
    for (Control* c : form_.Controls()) {
        if (c->Kind() == ControlKind::kLine) widgets_[c]->lower();
    }
    SyncAll();
    ApplyTabOrder();
    form_.SetObserver(this);
}

FormWindow::~FormWindow() {
    if (form_.Observer() == this) form_.SetObserver(nullptr);
}

QWidget* FormWindow::WidgetOf(const Control& control) const {
    auto it = widgets_.find(&control);
    return it == widgets_.end() ? nullptr : it->second;
}

QWidget* FormWindow::Build(Control& control) {
    QWidget* w = nullptr;
    switch (control.Kind()) {
        case ControlKind::kLabel: {
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Opaque, so that a heading hides the separator line running behind it.
            label->setAutoFillBackground(true);
            w = label;
            break;
        }
        case ControlKind::kTextBox: {
            auto* edit = new QLineEdit(this);
            auto* box = static_cast<TextBox*>(&control);
            connect(edit, &QLineEdit::textEdited, this, [this, box](const QString& text) {
                if (syncing_) return;
                Dispatch([&] { box->Type(text.toStdString()); });
            });
            w = edit;
            break;
        }
        case ControlKind::kFrame: {
            if (static_cast<Frame&>(control).border) {
                auto* frame = new QGroupBox(this);
                // Opaque: a frame covers what lies under it (the option frame over the status area).
                frame->setAutoFillBackground(true);
                w = frame;
            } else {
                w = new QFrame(this);  // a plain container, without border and caption
            }
            break;
        }
        case ControlKind::kOptionButton: {
            auto* radio = new QRadioButton(this);
            radio->setAutoExclusive(false);  // the model keeps the buttons of a container exclusive
            auto* option = static_cast<OptionButton*>(&control);
            connect(radio, &QRadioButton::clicked, this, [this, option, radio] {
                Dispatch([&] { option->Click(); });
                syncing_ = true;
                radio->setChecked(option->Value());
                syncing_ = false;
            });
            w = radio;
            break;
        }
        case ControlKind::kCommandButton: {
            auto* cmd = static_cast<CommandButton*>(&control);
            auto* button = new QPushButton(this);
            button->setAutoDefault(false);
            button->setDefault(cmd->Default());
            if (!cmd->picture.empty()) button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
            connect(button, &QPushButton::clicked, this, [cmd] { Dispatch([&] { cmd->Click(); }); });
            w = button;
            break;
        }
        case ControlKind::kProgressBar: {
            auto* bar = new QProgressBar(this);
            bar->setTextVisible(false);
            w = bar;
            break;
        }
        case ControlKind::kImage: {
            w = new QLabel(this);
            break;
        }
        case ControlKind::kLine: {
            w = new LineWidget(static_cast<Line&>(control), this);
            break;
        }
        case ControlKind::kDriveListBox: {
            auto* combo = new QComboBox(this);
            auto* drives = static_cast<DriveListBox*>(&control);
            connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, drives](int index) {
                Dispatch([&] { drives->Pick(static_cast<int16_t>(index)); });
                Sync(*drives, Property::kValue);
            });
            w = combo;
            break;
        }
        case ControlKind::kDirListBox: {
            auto* list = new QListWidget(this);
            list->installEventFilter(this);
            list->viewport()->installEventFilter(this);
            list->setProperty("ovsDirList", true);
            w = list;
            break;
        }
        case ControlKind::kListView: {
            auto* tree = new QTreeWidget(this);
            tree->setRootIsDecorated(false);
            w = tree;
            break;
        }
        case ControlKind::kTabStrip: {
            w = new QTabBar(this);
            break;
        }
    }
    w->setObjectName(ObjectName(control));
    if (!control.CanFocus()) w->setFocusPolicy(Qt::NoFocus);
    return w;
}

void FormWindow::SyncAll() {
    setWindowTitle(Q(form_.Caption()));
    setFixedSize(Px(form_.ClientWidth()), Px(form_.ClientHeight()));
    for (Control* c : form_.Controls()) {
        for (Property p : {Property::kGeometry, Property::kCaption, Property::kText, Property::kValue,
                           Property::kList, Property::kEnabled, Property::kVisible})
            Sync(*c, p);
    }
}

void FormWindow::ApplyTabOrder() {
    std::vector<Control*> focusable;
    for (Control* c : form_.Controls()) {
        if (c->CanFocus()) focusable.push_back(c);
    }
    std::stable_sort(focusable.begin(), focusable.end(),
                     [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (size_t i = 1; i < focusable.size(); ++i)
        setTabOrder(WidgetOf(*focusable[i - 1]), WidgetOf(*focusable[i]));
}

void FormWindow::Sync(Control& control, Property property) {
    QWidget* w = WidgetOf(control);
    if (w == nullptr) return;
    bool was_syncing = syncing_;
    syncing_ = true;
    const ControlKind kind = control.Kind();
    switch (property) {
        case Property::kGeometry: {
            if (kind == ControlKind::kLine) {
                auto& line = static_cast<Line&>(control);
                int x = Px(std::min(line.x1, line.x2)), y = Px(std::min(line.y1, line.y2));
                w->setGeometry(x, y, std::max(1, Px(std::abs(line.x2 - line.x1))),
                               std::max(1, Px(std::abs(line.y2 - line.y1))));
            } else {
                const Twips& g = control.Geometry();
                w->setGeometry(Px(g.left), Px(g.top), Px(g.width), Px(g.height));
                if (kind == ControlKind::kLabel) Sync(control, Property::kCaption);
                if (kind == ControlKind::kImage) {
                    static_cast<QLabel*>(w)->setPixmap(
                        PictureOf(static_cast<Image&>(control).picture, w->size()));
                }
            }
            break;
        }
        case Property::kCaption:
        case Property::kTag: {
            if (!control.HasCaption()) break;
            QString caption = Q(control.Caption());
            if (kind == ControlKind::kLabel) {
                auto* label = static_cast<QLabel*>(w);
                label->setText(caption);
                label->setToolTip(QString());
                // The toolkit's font runs wider than the one the twips were laid out for: a label
                // grows to its text up to its container's edge; what is still too long (the status
                // line's longer texts) is cut short at its end, the whole text in the tooltip.
                const int needed = label->sizeHint().width();
                const int room = Px(RoomForLabel(form_, control));
                const int width = std::max(Px(control.Geometry().width), std::min(needed, room));
                if (needed > width) {
                    const int chrome = needed - label->fontMetrics().horizontalAdvance(caption);
                    label->setText(label->fontMetrics().elidedText(caption, Qt::ElideRight, width - chrome));
                    label->setToolTip(caption);
                }
                if (width != label->width()) label->resize(width, label->height());
            }
            if (kind == ControlKind::kFrame && static_cast<Frame&>(control).border)
                static_cast<QGroupBox*>(w)->setTitle(caption);
            if (kind == ControlKind::kOptionButton) static_cast<QRadioButton*>(w)->setText(caption);
            if (kind == ControlKind::kCommandButton) static_cast<QPushButton*>(w)->setText(caption);
            break;
        }
        case Property::kText:
            if (kind == ControlKind::kTextBox) {
                auto* edit = static_cast<QLineEdit*>(w);
                QString text = Q(static_cast<TextBox&>(control).Text());
                if (edit->text() != text) edit->setText(text);
            }
            break;
        case Property::kValue:
        case Property::kList:
            if (kind == ControlKind::kOptionButton) {
                static_cast<QRadioButton*>(w)->setChecked(static_cast<OptionButton&>(control).Value());
            } else if (kind == ControlKind::kProgressBar) {
                auto& pgs = static_cast<ProgressBar&>(control);
                auto* bar = static_cast<QProgressBar*>(w);
                bar->setRange(static_cast<int>(pgs.Min() * 1000), static_cast<int>(pgs.Max() * 1000));
                bar->setValue(static_cast<int>(pgs.Value() * 1000));
            } else if (kind == ControlKind::kDriveListBox) {
                auto& drives = static_cast<DriveListBox&>(control);
                auto* combo = static_cast<QComboBox*>(w);
                combo->clear();
                Dispatch([&] {
                    for (int16_t i = 0; i < drives.ListCount(); ++i) combo->addItem(Q(drives.List(i)));
                });
                combo->setCurrentIndex(drives.ListIndex());
            } else if (kind == ControlKind::kDirListBox) {
                auto& dirs = static_cast<DirListBox&>(control);
                auto* list = static_cast<QListWidget*>(w);
                if (property == Property::kList || list->count() != dirs.RowCount()) {
                    list->clear();
                    for (int16_t row = 0; row < dirs.RowCount(); ++row) {
                        int16_t index = dirs.IndexOfRow(row);
                        std::string path = dirs.List(index);
                        bool chain = index < 0;
                        int depth = chain ? row : dirs.AncestorCount() + 1;
                        size_t cut = path.find_last_of('\\');
                        std::string shown = (chain && row == 0) ? path : path.substr(cut + 1);
                        auto* item = new QListWidgetItem(
                            style()->standardIcon(chain ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon),
                            QString(depth * 3, ' ') + Q(shown));
                        list->addItem(item);
                    }
                }
                list->setCurrentRow(dirs.RowOfIndex(dirs.ListIndex()));
            } else if (kind == ControlKind::kListView) {
                QStringList labels;
                for (const HeaderItem& h : static_cast<ListView&>(control).column_headers)
                    labels << Q(h.text);
                static_cast<QTreeWidget*>(w)->setHeaderLabels(labels);
            } else if (kind == ControlKind::kTabStrip) {
                auto* bar = static_cast<QTabBar*>(w);
                auto& tabs = static_cast<TabStrip&>(control).tabs;
                while (bar->count() > 0) bar->removeTab(0);
                for (const HeaderItem& t : tabs) bar->addTab(Q(t.text));
            }
            break;
        case Property::kEnabled:
            w->setEnabled(control.Enabled());
            if (kind == ControlKind::kTextBox) {
                auto* edit = static_cast<QLineEdit*>(w);
                bool locked = static_cast<TextBox&>(control).Locked();
                edit->setReadOnly(locked);
                if (locked) {
                    QPalette pal = edit->palette();
                    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
                    edit->setPalette(pal);
                }
            }
            break;
        case Property::kVisible:
            w->setVisible(control.Visible());
            break;
        case Property::kFocus:
            if (control.HasFocus()) w->setFocus(Qt::OtherFocusReason);
            break;
        case Property::kTabIndex:
            ApplyTabOrder();
            break;
    }
    syncing_ = was_syncing;
}

void FormWindow::ControlChanged(Control& control, Property property) { Sync(control, property); }

void FormWindow::FormChanged(Property property) {
    switch (property) {
        case Property::kCaption:
            setWindowTitle(Q(form_.Caption()));
            break;
        case Property::kGeometry:
            setFixedSize(Px(form_.ClientWidth()), Px(form_.ClientHeight()));
            break;
        case Property::kEnabled:
            setEnabled(form_.Enabled());
            break;
        case Property::kVisible:
            if (!form_.Shown() && isVisible()) done(0);
            break;
        default:
            break;
    }
}

void FormWindow::closeEvent(QCloseEvent* event) {
    if (!form_.Shown()) {
        event->accept();
        return;
    }
    bool closed = false;
    Dispatch([&] { closed = form_.RequestClose(); });
    if (closed) {
        event->accept();
    } else {
        event->ignore();
    }
}

void FormWindow::reject() {
    // Escape presses the dialog's cancel button; without one it is the close box.
    for (Control* c : form_.Controls()) {
        auto* cmd = dynamic_cast<CommandButton*>(c);
        if (cmd != nullptr && cmd->Cancel()) {
            cmd->Click();
            return;
        }
    }
    close();
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    QListWidget* list = qobject_cast<QListWidget*>(watched);
    if (list == nullptr && watched->parent() != nullptr) list = qobject_cast<QListWidget*>(watched->parent());
    if (list == nullptr || !list->property("ovsDirList").toBool())
        return QDialog::eventFilter(watched, event);
    DirListBox* dirs = nullptr;
    for (auto& [control, widget] : widgets_) {
        if (widget == list) dirs = dynamic_cast<DirListBox*>(const_cast<Control*>(control));
    }
    if (dirs == nullptr) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && watched == list) {
        int key = static_cast<QKeyEvent*>(event)->key();
        // Focus moves and the dialog's own keys stay Qt's; every other key is the list model's, so
        // the widget's selection never runs ahead of it.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape)
            return QDialog::eventFilter(watched, event);
        int16_t code = KeyCodeOf(key);
        if (code == 0) return true;
        Dispatch([&] { dirs->PressKey(code); });
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && watched == list->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        int row = list->indexAt(mouse->position().toPoint()).row();
        int16_t button = mouse->button() == Qt::LeftButton    ? kLeftButton
                         : mouse->button() == Qt::RightButton ? 2
                                                              : 4;
        if (row >= 0) Dispatch([&] { dirs->PressMouse(static_cast<int16_t>(row), button); });
        list->setFocus(Qt::MouseFocusReason);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace platform::ui::qt
