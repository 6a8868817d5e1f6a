#include "production/node_detail.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "base/msgbox.h"
#include "items/core/ore.h"
#include "production/core/node_id.h"
#include "production/qt_text.h"
#include "records/allegati.h"
#include "records/window/docfile.h"
#include "ui/button_keys.h"
#include "ui/images.h"

namespace production {
namespace {

NodeDetailRunner& Runner() {
  static NodeDetailRunner runner;
  return runner;
}

QString Number(double v) { return QString::fromStdString(rt::AllTrim(rt::Str(v, 14, 3))).replace('.', ','); }
std::optional<double> Parse(const QLineEdit* e) {
  return rt::ParseNumber(e->text().trimmed().replace(',', '.').toStdString());
}

std::string KindText(const std::string& kind) {
  if (kind == "I") return "Materia prima";
  if (kind == "P") return "Lavorazione";
  if (kind == "B") return "Prodotto";
  if (kind == "C") return "Complesso";
  return "";
}

std::optional<NodeDetail> RunDialog(QWidget* owner, const NodeDetailRequest& r) {
  QDialog d(owner);
  d.setObjectName(r.step ? "DETTP" : "DETTI");
  d.setWindowTitle(Q(r.caption));
  auto* form = new QFormLayout(&d);
  auto* qta = new QLineEdit(Number(r.values.qta), &d);
  qta->setObjectName("NQTA");
  auto* durata = new QLineEdit(Q(rt::AllTrim(r.values.durata)), &d);
  durata->setObjectName("CDURATA");
  auto* orest = new QLineEdit(Number(r.values.orest), &d);
  orest->setObjectName("NOREST");
  auto* cost = new QLineEdit(Number(r.values.cost), &d);
  cost->setObjectName("NCOSTO");
  auto* notes = new QPlainTextEdit(Q(r.values.notes), &d);
  notes->setObjectName("CNOTES");
  notes->setTabChangesFocus(true);
  if (!r.timed) form->addRow("&Quantità", qta);
  if (r.step) {
    form->addRow("&Durata", durata);
    form->addRow("&Ore standard", orest);
  }
  form->addRow("&Costo", cost);
  form->addRow("&Note", notes);
  // The node's attached files: listed again at every opening.
  auto* attachments = new QComboBox(&d);
  attachments->setObjectName("CBALLE");
  const auto refill = [attachments, &r](const std::string& keep) {
    attachments->clear();
    for (const std::string& e : documents::FILEALLE(r.attachmentKey)) attachments->addItem(Q(e));
    const int at = attachments->findText(Q(keep));
    if (at >= 0) attachments->setCurrentIndex(at);
  };
  refill({});
  auto* alalle = ui::MakeImageButton(&d, "ALALLE", ui::BOOK(), "Gestione documenti allegati ");
  auto* opalle = ui::MakeImageButton(&d, "OPALLE", ui::OPENBOOK(), "Apri documento selezionato");
  alalle->setEnabled(!r.attachmentKey.empty());
  QObject::connect(alalle, &QPushButton::clicked, &d, [&d, attachments, refill, &r] {
    const std::string selected = attachments->currentText().toStdString();
    documents::GESALLE(r.attachmentKey, selected, documents::DocFileOver(&d));
    refill(selected);
  });
  QObject::connect(opalle, &QPushButton::clicked, &d, [attachments] {
    const std::string entry = rt::AllTrim(attachments->currentText().toStdString());
    if (!entry.empty()) documents::OpenAttachment(entry);
  });
  auto* files = new QHBoxLayout;
  files->addWidget(alalle);
  files->addWidget(opalle);
  files->addWidget(attachments, 1);
  form->addRow("Documenti allegati", files);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, &d);
  buttons->button(QDialogButtonBox::Save)->setText("Salva");
  buttons->button(QDialogButtonBox::Save)->setObjectName("SALVA");
  buttons->button(QDialogButtonBox::Cancel)->setText("Abbandona");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("ABBANDONA");
  ui::KeyButtons(&d, {buttons->button(QDialogButtonBox::Save), buttons->button(QDialogButtonBox::Cancel), alalle, opalle});
  form->addRow(buttons);
  std::optional<NodeDetail> out;
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, [&] {
    NodeDetail v = r.values;
    const std::optional<double> q = Parse(qta);
    const std::optional<double> h = Parse(orest);
    const std::optional<double> c = Parse(cost);
    if (!r.timed && (!q || *q < 0)) {
      shell::ERROR("Quantità non valida");
      qta->setFocus();
      return;
    }
    if (r.step && (!h || *h < 0 || items::ORE2DECI(durata->text().toStdString()) < 0)) {
      shell::ERROR("Ore standard non valide");
      orest->setFocus();
      return;
    }
    if (!c || *c < 0) {
      shell::ERROR("Costo non valido");
      cost->setFocus();
      return;
    }
    if (!r.timed) v.qta = *q;
    if (r.step) {
      v.orest = *h;
      v.durata = durata->text().trimmed().toStdString();
    }
    v.cost = *c;
    v.notes = notes->toPlainText().toStdString();
    out = v;
    d.accept();
  });
  d.exec();
  return out;
}

}  // namespace

void SetNodeDetailRunner(NodeDetailRunner runner) { Runner() = std::move(runner); }

NodeDetailRequest DetailRequestOf(const data::DataTable& nodes, const std::string& code, bool jobOrder) {
  NodeDetailRequest r;
  r.attachmentKey = NodeAttachmentKey(jobOrder, code, nodes.Text("IDENTI"));
  const std::string kind = rt::AllTrim(nodes.Text("TIPO"));
  r.caption = KindText(kind) + " - [" + rt::AllTrim(nodes.Text("COMPON")) + "] " + rt::AllTrim(nodes.Text("DESCRIZ"));
  r.step = kind == "P";
  r.timed = nodes.Flag("H");
  r.values.qta = nodes.Num("QTA");
  r.values.orest = nodes.Num("OREST");
  r.values.durata = nodes.Text("DURATA");
  r.values.notes = nodes.Text("NOTE");
  std::unique_ptr<data::DataTable> flat = FlatListOf(nodes);
  if (flat && flat->IsOpen()) {
    flat->Seek(db::Value(RootCode(code) + rt::PadR(rt::RTrim(nodes.Text("COMPON")), kCodeWidth)));
    if (flat->Found() && !flat->Eof()) r.values.cost = flat->Num("COSTO_ULT");
  }
  return r;
}

std::optional<NodeDetail> RunNodeDetail(QWidget* owner, const data::DataTable& nodes, const std::string& code,
                                        bool jobOrder) {
  const NodeDetailRequest r = DetailRequestOf(nodes, code, jobOrder);
  if (Runner()) return Runner()(r);
  return RunDialog(owner, r);
}

}  // namespace production
