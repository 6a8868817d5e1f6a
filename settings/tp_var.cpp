#include "settings/tp_var.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <filesystem>

#include "base/expfile.h"
#include "base/folders.h"
#include "base/globals.h"
#include "base/rwvalini.h"
#include "platform/rt/text.h"
#include "settings/prefs_util.h"

namespace settings {
namespace tp_var_internal {

namespace fs = std::filesystem;

fs::path Normal(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(path), ec);
  if (ec) p = fs::path(path).lexically_normal();
  // "a/b/" and "a/b" are the same folder.
  return p.has_filename() ? p : p.parent_path();
}

// `inner` is `outer` or lies inside it.
bool Within(const fs::path& inner, const fs::path& outer) {
  const fs::path rel = inner.lexically_relative(outer);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace tp_var_internal

bool ExportFolderOverlapsData(std::string_view folder) {
  using tp_var_internal::Normal;
  using tp_var_internal::Within;
  const std::string native = shell::NativePath(folder);
  if (native.empty()) return false;
  const auto exportFolder = Normal(native);
  const shell::Globals& g = shell::Glob();
  for (const std::string* f : {&g.programFolder, &g.dataFolder, &g.yearFolder}) {
    if (f->empty()) continue;
    const auto data = Normal(*f);
    if (Within(exportFolder, data) || Within(data, exportFolder)) return true;
  }
  return false;
}

TP_VAR::TP_VAR(QWidget* owner) : PreferencePage(owner) {
  setObjectName("TP_VAR");
  cbautoupg_ = new QCheckBox("Cerca aggiornamenti all'avvio del programma", this);
  cbautoupg_->setObjectName("CBAUTOUPG");
  cbautosca_ = new QCheckBox("Scadenze automatiche", this);
  cbautosca_->setObjectName("CBAUTOSCA");
  cpath_ = new QLineEdit(this);
  cpath_->setObjectName("CPATH");
  mlmsgd_ = new QPlainTextEdit(this);
  mlmsgd_->setObjectName("MLMSGD");
  mlmsgf_ = new QPlainTextEdit(this);
  mlmsgf_->setObjectName("MLMSGF");
  for (QPlainTextEdit* e : {mlmsgd_, mlmsgf_}) e->setTabChangesFocus(true);

  auto* exp = new QGroupBox(this);
  exp->setObjectName("GB_EXP");
  auto* eg = new QGridLayout(exp);
  AddLabelled(*eg, 0, 0, "Cartella esportazione dati", "FTPATH", cpath_);
  const auto framed = [this](const char* title, const char* name, QWidget* w) {
    auto* g = new QGroupBox(title, this);
    g->setObjectName(name);
    (new QVBoxLayout(g))->addWidget(w);
    return g;
  };
  auto* grid = new QGridLayout(this);
  grid->addWidget(cbautoupg_, 0, 0);
  grid->addWidget(cbautosca_, 1, 0);
  grid->addWidget(exp, 2, 0, 1, 2);
  grid->addWidget(framed("Comunicazioni nei DDT clienti", "GB_MSGD", mlmsgd_), 3, 0);
  grid->addWidget(framed("Comunicazioni nelle fatture clienti", "GB_MSGF", mlmsgf_), 3, 1);

  const shell::GlobalSettings& s = shell::Glob().settings;
  cbautoupg_->setChecked(shell::RWVALINI(false, false, {{"Srv", "Ftp", {}}})[0] == "1");
  cbautosca_->setChecked(s.scadenze);
  // Shown in this machine's form; a value stored with "\" reads the same.
  cpath_->setText(Q(shell::ExportFolderFrom(s.expDat)));
  mlmsgf_->setPlainText(ToEditText(s.cliMsgF));
  mlmsgd_->setPlainText(ToEditText(s.cliMsgD));
}

QWidget* TP_VAR::CHECK() {
  // No export folder is a setting of its own: an export asks for one.
  const std::string folder = rt::AllTrim(S(cpath_->text()));
  if (folder.empty()) return nullptr;
  if (ExportFolderOverlapsData(folder)) {
    return Refuse(cpath_, "La cartella di esportazione dati non può essere né contenere\r"
                          "la cartella del programma, dei dati o dell'anno !");
  }
  // EXPFILE has said why, or the operator chose not to create the folder.
  if (!shell::EXPFILE(false, folder, {}, {})) return cpath_;
  return nullptr;
}

void TP_VAR::SALVA() {
  shell::GlobalSettings& s = shell::Glob().settings;
  const bool update = cbautoupg_->isChecked();
  shell::RWVALINI(true, false, {{"Srv", "Ftp", update ? "1" : "0"}});
  // The settings store writes the same key from memory when the dialog saves.
  s.ftp = update;
  s.scadenze = cbautosca_->isChecked();
  // This machine's form, one trailing "/"; empty stays empty.
  s.expDat = shell::ExportFolderFrom(rt::AllTrim(S(cpath_->text())));
  s.cliMsgF = rt::AllTrim(FromEditText(mlmsgf_->toPlainText()));
  s.cliMsgD = rt::AllTrim(FromEditText(mlmsgd_->toPlainText()));
}

}  // namespace settings
