// The main window's frame: its bars, banner and child-window buttons, the menu tree and the
// skin pictures a shop may put in the program folder.
#include "shell/UFrmMain.h"
#include "platform/db/Paths.h"
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QSplitter>

namespace {
// The parent given here owns the button, and the object name is set so that it can be looked up or
// styled by name.
QToolButton* bannerButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet("QToolButton { color: white; border: none; padding: 2px 6px; }"
                     "QToolButton:hover { text-decoration: underline; }"
                     "QToolButton:disabled { color: #B0C4DE; }");
    return b;
}

// An empty label for a skin picture; LoadSkin gives it a pixmap later. Scaled contents stretch
// that pixmap to the label's size without keeping its proportions, so the layout alone decides how
// large it appears.
QLabel* picture(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setScaledContents(true);
    return l;
}

// A bar of the frame: a fixed height or width, a plain colour, and a grid in which its skin
// picture lies under whatever the bar holds.
QWidget* skinBar(QWidget* parent, const char* name, int height, int width, const char* colour, QGridLayout** grid,
                 const char* pictureName, QLabel** pic)
{
    // The picture is made before anything the caller puts on the bar, and later siblings are drawn
    // above earlier ones. Callers therefore add their own content to cell 0,0 of the returned grid
    // and it appears over the picture.
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    // Zero leaves that side to the layout. Panel8 passes 26 and 0 for a bar across the window,
    // Panel6 passes 0 and 6 for a narrow upright one.
    if (height) w->setFixedHeight(height);
    if (width) w->setFixedWidth(width);
    // The colour text is pasted in as it stands, so a caller may add further declarations: Panel8
    // sends a colour followed by a border-bottom rule. The "#name" selector keeps the rule off the
    // widgets inside the bar.
    w->setStyleSheet(QString("#%1 { background: %2; }").arg(name, colour));
    *grid = new QGridLayout(w);
    (*grid)->setContentsMargins(0, 0, 0, 0);
    *pic = picture(w, pictureName);
    (*grid)->addWidget(*pic, 0, 0, 1, -1);
    // The picture's column span of -1 reaches the right edge of the grid, so it also lies under
    // columns a caller adds later, such as column 1 of Panel8.
    return w;
}

QToolButton* childButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFixedSize(22, 22);
    // An explicit hide holds when the parent is shown, so the button stays away until some code
    // shows it by name.
    b->hide();
    return b;
}
}

// Builds the frame from top to bottom: banner, location bar, splitter with menu and work area,
// bottom bar. The signals are connected at the end. The widgets are stored in members that
// LoadSkin and the slots use, so this has to run before them.
void TFrmMain::buildUi()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Banner: pictures behind, the flat white buttons and the status line on the right.
    Panel1 = new QWidget(central);
    // The style sheet below selects by this name; renaming the panel without changing the sheet
    // would lose the gradient.
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(52);
    Panel1->setAutoFillBackground(true);
    Panel1->setStyleSheet("#Panel1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2F6FB5, stop:1 #1B4F8A); }");
    Imgtop_left = picture(Panel1, "Imgtop_left");
    // Left and right pictures have fixed widths and the middle one takes the rest: in a window
    // 1280 wide that is 1280 - 650 - 304 = 326.
    Imgtop_left->setFixedWidth(650);
    ImgTop_Mid = picture(Panel1, "ImgTop_Mid");
    Imgtop_right = picture(Panel1, "Imgtop_right");
    Imgtop_right->setFixedWidth(304);
    auto* title = new QLabel(QStringLiteral("启睿超市收银系统"), Panel1);
    // LoadSkin finds the label by this name to hide it.
    title->setObjectName("LblTitle");
    title->setStyleSheet("color: white; font-size: 18pt; font-weight: bold; background: transparent;");
    // The caption is in no layout, so it is placed by hand and sized to its text once the style
    // sheet has set the font.
    title->move(16, 10);
    title->adjustSize();
    auto* overlay = new QWidget(Panel1);
    overlay->setObjectName("PanelButtons");
    overlay->setAttribute(Qt::WA_TranslucentBackground);
    auto* right = new QVBoxLayout(overlay);
    right->setContentsMargins(0, 2, 8, 2);
    right->setSpacing(0);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    // The stretch comes before the buttons and pushes them to the right edge.
    buttons->addStretch();
    SpeedButton2 = bannerButton(overlay, "SpeedButton2", QStringLiteral("重新连接"));
    spbtn_pwd = bannerButton(overlay, "spbtn_pwd", QStringLiteral("密码"));
    Spbtn_help = bannerButton(overlay, "Spbtn_help", QStringLiteral("帮助"));
    Spbtn_SuoPing = bannerButton(overlay, "Spbtn_SuoPing", QStringLiteral("锁屏"));
    Spbtn_CloseApp = bannerButton(overlay, "Spbtn_CloseApp", QStringLiteral("退出"));
    for (QToolButton* b : {SpeedButton2, spbtn_pwd, Spbtn_help, Spbtn_SuoPing, Spbtn_CloseApp}) buttons->addWidget(b);
    right->addLayout(buttons);
    Label3 = new QLabel(overlay);
    Label3->setObjectName("Label3");
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3->setStyleSheet("color: #800000; background: rgba(255,255,255,190); padding: 0 4px;");
    right->addWidget(Label3, 0, Qt::AlignRight);
    // The buttons float over the pictures.
    auto* stack = new QGridLayout(Panel1);
    // The pictures and the overlay share cell 0,0 of this grid, which is what lays one over the
    // other. With no margins or spacing the pictures reach the panel's edges.
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* pics = new QHBoxLayout;
    pics->setSpacing(0);
    pics->addWidget(Imgtop_left);
    pics->addWidget(ImgTop_Mid, 1);
    pics->addWidget(Imgtop_right);
    stack->addLayout(pics, 0, 0);
    stack->addWidget(overlay, 0, 0);
    // The overlay was created after the caption and fills the whole panel, so the caption is
    // lifted back above it.
    title->raise();
    outer->addWidget(Panel1);

    // Location bar.
    QGridLayout* bar = nullptr;
    Panel8 = skinBar(central, "Panel8", 26, 0, "#DCE6F2; border-bottom: 1px solid #A8BCD6", &bar, "Img_bar", &Img_bar);
    auto* barLeft = new QHBoxLayout;
    barLeft->setContentsMargins(6, 0, 0, 0);
    Label1 = new QLabel(QStringLiteral("|您当前的位置："), Panel8);
    Label1->setObjectName("Label1");
    Lbl_FrmName = new QLabel(QStringLiteral("[我的工作台]"), Panel8);
    Lbl_FrmName->setObjectName("Lbl_FrmName");
    // This bold font is used again for the heading of the menu panel.
    QFont bold = Lbl_FrmName->font();
    bold.setBold(true);
    Lbl_FrmName->setFont(bold);
    barLeft->addWidget(Label1);
    barLeft->addWidget(Lbl_FrmName);
    barLeft->addStretch();
    bar->addLayout(barLeft, 0, 0);
    auto* barRight = new QWidget(Panel8);
    barRight->setObjectName("PanelBar2");
    auto* br = new QGridLayout(barRight);
    br->setContentsMargins(0, 0, 0, 0);
    Img_bar2 = picture(barRight, "Img_bar2");
    br->addWidget(Img_bar2, 0, 0);
    auto* brButtons = new QHBoxLayout;
    brButtons->setContentsMargins(4, 0, 4, 0);
    brButtons->setSpacing(2);
    SpeedButtonHisForm = new QToolButton(barRight);
    SpeedButtonHisForm->setObjectName("SpeedButtonHisForm");
    SpeedButtonHisForm->setText(QStringLiteral("历史窗体"));
    SpeedButtonHisForm->setAutoRaise(true);
    Spbtn_min = childButton(barRight, "Spbtn_min", QStyle::SP_TitleBarMinButton, QStringLiteral("最小化"));
    Spbtn_max = childButton(barRight, "Spbtn_max", QStyle::SP_TitleBarNormalButton, QStringLiteral("还原"));
    Spbtn_close = childButton(barRight, "Spbtn_close", QStyle::SP_TitleBarCloseButton, QStringLiteral("关闭"));
    for (QToolButton* b : {SpeedButtonHisForm, Spbtn_min, Spbtn_max, Spbtn_close}) brButtons->addWidget(b);
    br->addLayout(brButtons, 0, 0);
    bar->addWidget(barRight, 0, 1);
    // Column 0 takes all spare width, which keeps the window buttons at their natural size on the
    // right.
    bar->setColumnStretch(0, 1);
    outer->addWidget(Panel8);
    PopHisForm = new QMenu(this);
    PopHisForm->setObjectName("PopHisForm");

    // Menu panel, and the work area with its divider, side by side in a splitter.
    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(3);
    Panel4 = new QWidget(Splitter1);
    Panel4->setObjectName("Panel4");
    // The menu cannot be dragged narrower than this; pulled further, it folds to nothing, since
    // the splitter lets this side collapse.
    Panel4->setMinimumWidth(161);
    auto* menu = new QVBoxLayout(Panel4);
    menu->setContentsMargins(0, 0, 0, 0);
    menu->setSpacing(0);
    QGridLayout* p5 = nullptr;
    Panel5 = skinBar(Panel4, "Panel5", 26, 0, "#C9D9EE", &p5, "Img_mune", &Img_mune);
    auto* p5row = new QHBoxLayout;
    p5row->setContentsMargins(6, 0, 2, 0);
    auto* menuTitle = new QLabel(QStringLiteral("功能菜单"), Panel5);
    menuTitle->setObjectName("LblMenu");
    menuTitle->setFont(bold);
    SpeedButton1 = new QToolButton(Panel5);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    SpeedButton1->setToolTip(QStringLiteral("刷新"));
    SpeedButton1->setAutoRaise(true);
    p5row->addWidget(menuTitle);
    p5row->addStretch();
    p5row->addWidget(SpeedButton1);
    p5->addLayout(p5row, 0, 0);
    menu->addWidget(Panel5);
    TreeView1 = new QTreeWidget(Panel4);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(19);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setExpandsOnDoubleClick(true);
    // Long captions scroll rather than shrink to an ellipsis.
    TreeView1->setTextElideMode(Qt::ElideNone);
    // Both header settings are needed for the scrolling: a stretched last section would tie the
    // only column to the width of the view, while sizing to contents lets it grow wider.
    TreeView1->header()->setStretchLastSection(false);
    TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QFont songti = TreeView1->font();
    // Font families are tried in this order and the first one installed is used, so a desktop
    // without the Windows fonts still gets a Chinese face.
    songti.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                        QStringLiteral("Noto Sans CJK SC")});
    TreeView1->setFont(songti);
    TreeView1->setStyleSheet("QTreeWidget { background: #E7E7E7; border: none; }"
                             "QTreeWidget::item:selected { background: #0000FF; color: #FFFFFF; }");
    menu->addWidget(TreeView1, 1);
    Splitter1->addWidget(Panel4);

    auto* work = new QWidget(Splitter1);
    work->setObjectName("PanelWork");
    auto* middle = new QHBoxLayout(work);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    QGridLayout* p6 = nullptr;
    // The upright divider between menu and work area. Its button is exactly as wide as the bar, so
    // widening one means widening the other.
    Panel6 = skinBar(work, "Panel6", 0, 6, "#A8BCD6", &p6, "Img_lef2", &Img_lef2);
    Image5 = new QToolButton(Panel6);
    Image5->setObjectName("Image5");
    Image5->setArrowType(Qt::LeftArrow);
    Image5->setFixedSize(6, 40);
    Image5->setAutoRaise(true);
    Image5->setCursor(Qt::PointingHandCursor);
    p6->addWidget(Image5, 0, 0, Qt::AlignCenter);
    middle->addWidget(Panel6);

    m_mdi = new QMdiArea(work);
    m_mdi->setObjectName("MDIClient");
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Closing a window brings back the one that was in front before it.
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // Each window is maximised by ShowMDIForm1 once its own size is known, so that "还原"
    // gives that size back; activation alone changes no window's state.
    m_mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    middle->addWidget(m_mdi, 1);
    Splitter1->addWidget(work);
    // The menu folds away (Image5, or dragged past half its width); the work area never does.
    Splitter1->setCollapsible(0, true);
    Splitter1->setCollapsible(1, false);
    // Factors 0 and 1 give a change of window width to the work area, and the menu keeps its own.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The sizes are fitted to the splitter's real width, so 1000 is no fixed measure for the work
    // area.
    Splitter1->setSizes({m_menuWidth, 1000});
    outer->addWidget(Splitter1, 1);

    // Bottom bar.
    QGridLayout* p2 = nullptr;
    Panel2 = skinBar(central, "Panel2", 40, 0, "#1B4F8A", &p2, "Imgtop_bottom", &Imgtop_bottom);
    Label2 = new QLabel(Panel2);
    Label2->setObjectName("Label2");
    Label2->hide();
    outer->addWidget(Panel2);
    // The window takes ownership of central, and with it of the bars built beneath it.
    setCentralWidget(central);

    Edt_dbname = new QLineEdit(this);
    Edt_dbname->setObjectName("Edt_dbname");
    // These three fields belong to the window but to no layout. Left visible, they would appear on
    // top of the frame in its upper left corner.
    Edt_dbname->hide();
    EdtNo = new QLineEdit(this);
    EdtNo->setObjectName("EdtNo");
    EdtNo->hide();
    EdtCopy_type = new QLineEdit(this);
    EdtCopy_type->setObjectName("EdtCopy_type");
    EdtCopy_type->hide();

    // Connected only now, when the bars, the tree and the work area exist, so a slot cannot run
    // against a member that is not yet built.
    connect(SpeedButton2, &QToolButton::clicked, this, &TFrmMain::SpeedButton2Click);
    connect(spbtn_pwd, &QToolButton::clicked, this, &TFrmMain::spbtn_pwdClick);
    connect(Spbtn_help, &QToolButton::clicked, this, &TFrmMain::Spbtn_helpClick);
    connect(Spbtn_SuoPing, &QToolButton::clicked, this, &TFrmMain::Spbtn_SuoPingClick);
    // Leaving goes through close(), the same way as the window's own close button, so a close
    // event can still be refused.
    connect(Spbtn_CloseApp, &QToolButton::clicked, this, &QWidget::close);
    connect(SpeedButtonHisForm, &QToolButton::clicked, this, &TFrmMain::SpeedButtonHisFormClick);
    connect(Spbtn_min, &QToolButton::clicked, this, &TFrmMain::Spbtn_minClick);
    connect(Spbtn_max, &QToolButton::clicked, this, &TFrmMain::Spbtn_maxClick);
    connect(Spbtn_close, &QToolButton::clicked, this, &TFrmMain::Spbtn_closeClick);
    connect(Image5, &QToolButton::clicked, this, &TFrmMain::Image5Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmMain::SpeedButton1Click);
    // Activated: a double click, or Enter on the chosen entry (the menu works from the keyboard).
    connect(TreeView1, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) { TreeView1DblClick(item); });
    // Qt also sends this with a null window when no child is active any more. The argument is
    // ignored, so SetBorderIcon runs in that case as well.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { SetBorderIcon(); });
    // Reports a moved handle only. setSizes does not emit it, so code that folds the menu that way
    // has to bring the arrow up to date itself.
    connect(Splitter1, &QSplitter::splitterMoved, this, &TFrmMain::updateMenuArrow);
}

// Lays the shop's pictures over the plain colours set in buildUi. Each file is optional: a missing
// folder or picture leaves that part of the frame as it was built.
void TFrmMain::LoadSkin()
{
    const QString dir = paths::inProgram("BackImg");
    if (!QDir(dir).exists()) return;
    // The spelling counts where file names are case-sensitive: "top_Mid.jpg" has a capital M,
    // unlike its neighbours.
    const QList<QPair<const char*, QLabel*>> files = {
        {"top_left.jpg", Imgtop_left}, {"top_right.jpg", Imgtop_right}, {"top_Mid.jpg", ImgTop_Mid},
        {"bottom.jpg", Imgtop_bottom}, {"menu_top.jpg", Img_mune},      {"top_bar.jpg", Img_bar},
        {"top_bar2.jpg", Img_bar2},    {"left.jpg", Img_lef2}};
    for (const auto& [name, label] : files) {
        const QString f = dir + "/" + name;
        if (!QFile::exists(f)) continue;
        QPixmap pm(f);
        label->setPixmap(pm);
        // The left picture takes the place of the written caption. A file that exists but cannot
        // be decoded gives a null pixmap, and then the caption stays.
        if (label == Imgtop_left && !pm.isNull()) {
            if (auto* t = Panel1->findChild<QLabel*>("LblTitle")) t->hide();
        }
    }
    const QString bg = dir + "/bg.jpg";
    // A pixmap brush repeats the picture at its own size, unlike the labels, which stretch theirs.
    if (QFile::exists(bg)) m_mdi->setBackground(QBrush(QPixmap(bg)));
}
