#include "hr/HrCodeChooser.h"
#include "platform/ui/ResultGrid.h"

THrCodeChooser::THrCodeChooser(hr::CodeList list, QWidget* parent)
    : TListChooser(hr::chooserDesc(list), parent), Edtcode(filter("Edtcode")), Edtname(filter("Edtname")), m_list(list)
{
    m_grid->setAlternatingRowColors(true);
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::AlternateBase, QColor(153, 255, 204));
    pal.setColor(QPalette::Highlight, QColor(49, 106, 197));
    m_grid->setPalette(pal);
}

db::Stmt THrCodeChooser::listStatement() const { return hr::chooserList(m_list, Edtcode->text(), Edtname->text()); }
