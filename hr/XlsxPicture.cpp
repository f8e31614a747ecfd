#include "hr/XlsxPicture.h"
#include <QFile>
#include <QRegularExpression>
#include <pugixml.hpp>
#include <zip.h>
#include <list>
#include <string>

namespace hr {

namespace {

const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* kPkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

bool readEntry(zip_t* z, const std::string& name, std::string& out)
{
    zip_stat_t st;
    if (zip_stat(z, name.c_str(), 0, &st) != 0) return false;
    out.resize(st.size);
    zip_file_t* f = zip_fopen(z, name.c_str(), 0);
    const bool ok = f && zip_fread(f, out.data(), st.size) == zip_int64_t(st.size);
    if (f) zip_fclose(f);
    return ok;
}

std::string toXml(const pugi::xml_document& doc)
{
    struct Sink : pugi::xml_writer {
        std::string s;
        void write(const void* data, size_t size) override { s.append(static_cast<const char*>(data), size); }
    } sink;
    doc.save(sink, "", pugi::format_raw, pugi::encoding_utf8);
    return sink.s;
}

// The elements that follow <drawing> in a worksheet.
bool followsDrawing(const char* name)
{
    static const char* after[] = {"legacyDrawing", "legacyDrawingHF", "picture", "oleObjects", "controls",
                                  "webPublishItems", "tableParts", "extLst"};
    for (const char* a : after)
        if (std::string(name) == a) return true;
    return false;
}

}

bool insertPicture(const QString& xlsxPath, int row, int col, const QByteArray& jpeg, double widthPt, double heightPt,
                   QString* error)
{
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(xlsxPath).constData(), 0, &err);
    if (!z) return fail(QStringLiteral("无法打开文件 %1").arg(xlsxPath));
    std::string sheetName;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        const QString n = QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
        if (QRegularExpression("^xl/worksheets/[^/]+\\.xml$").match(n).hasMatch()) sheetName = n.toStdString();
    }
    std::string sheetXml, typesXml;
    if (sheetName.empty() || !readEntry(z, sheetName, sheetXml) || !readEntry(z, "[Content_Types].xml", typesXml)) {
        zip_discard(z);
        return fail(QStringLiteral("工作簿没有工作表"));
    }
    pugi::xml_document sheet, types, rels, drawing, drawingRels;
    sheet.load_string(sheetXml.c_str());
    types.load_string(typesXml.c_str());
    pugi::xml_node ws = sheet.child("worksheet");
    if (!ws.attribute("xmlns:r")) ws.append_attribute("xmlns:r") = kRelNs;
    pugi::xml_node before;
    for (pugi::xml_node c : ws.children())
        if (followsDrawing(c.name())) {
            before = c;
            break;
        }
    pugi::xml_node d = before ? ws.insert_child_before("drawing", before) : ws.append_child("drawing");
    d.append_attribute("r:id") = "rIdQrPic1";

    const std::string slash = sheetName.substr(sheetName.rfind('/') + 1);
    const std::string relsName = "xl/worksheets/_rels/" + slash + ".rels";
    std::string relsXml;
    if (readEntry(z, relsName, relsXml)) rels.load_string(relsXml.c_str());
    pugi::xml_node rr = rels.child("Relationships");
    if (!rr) {
        rr = rels.append_child("Relationships");
        rr.append_attribute("xmlns") = kPkgRelNs;
    }
    pugi::xml_node rel = rr.append_child("Relationship");
    rel.append_attribute("Id") = "rIdQrPic1";
    rel.append_attribute("Type") = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
    rel.append_attribute("Target") = "../drawings/drawingQr1.xml";

    // One picture anchored at the cell, with its own size (12700 EMU to the point).
    const long long cx = (long long)(widthPt * 12700), cy = (long long)(heightPt * 12700);
    const std::string drawingXml =
        "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<xdr:oneCellAnchor><xdr:from><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>"
        + std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"" + std::to_string(cx)
        + "\" cy=\"" + std::to_string(cy) + "\"/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"照片\"/><xdr:cNvPicPr>"
        "<a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr><xdr:blipFill><a:blip "
        "xmlns:r=\"" + std::string(kRelNs) + "\" r:embed=\"rIdQrImg1\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>"
        "<xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy)
        + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/>"
        "</xdr:oneCellAnchor></xdr:wsDr>";
    const std::string drawingRelsXml =
        "<Relationships xmlns=\"" + std::string(kPkgRelNs) + "\"><Relationship Id=\"rIdQrImg1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"../media/imageQr1.jpeg\"/></Relationships>";

    pugi::xml_node tt = types.child("Types");
    bool hasJpeg = false;
    for (pugi::xml_node def : tt.children("Default"))
        if (QString::fromUtf8(def.attribute("Extension").value()).compare("jpeg", Qt::CaseInsensitive) == 0) hasJpeg = true;
    if (!hasJpeg) {
        pugi::xml_node def = tt.prepend_child("Default");
        def.append_attribute("Extension") = "jpeg";
        def.append_attribute("ContentType") = "image/jpeg";
    }
    pugi::xml_node ov = tt.append_child("Override");
    ov.append_attribute("PartName") = "/xl/drawings/drawingQr1.xml";
    ov.append_attribute("ContentType") = "application/vnd.openxmlformats-officedocument.drawing+xml";

    // The buffers live until zip_close has written them.
    std::list<std::string> keep{toXml(sheet), toXml(rels), drawingXml, drawingRelsXml, toXml(types),
                                std::string(jpeg.constData(), size_t(jpeg.size()))};
    const char* names[] = {sheetName.c_str(), relsName.c_str(), "xl/drawings/drawingQr1.xml",
                           "xl/drawings/_rels/drawingQr1.xml.rels", "[Content_Types].xml", "xl/media/imageQr1.jpeg"};
    int i = 0;
    for (const std::string& data : keep) {
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        if (!src || zip_file_add(z, names[i++], src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (src) zip_source_free(src);
            zip_discard(z);
            return fail(QStringLiteral("图片保存失败"));
        }
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        return fail(QStringLiteral("图片保存失败"));
    }
    return true;
}

}
