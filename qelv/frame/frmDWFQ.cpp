/*
 * Sets up the squad and brigade register as a one-field data-entry window on the DanWeiFenQu table
 * of the enterprises file, centred on its owner; the shared Design is built once and passed to
 * DataEntryForm, then Form_Load runs.
 */
#include "qelv/frame/frmDWFQ.h"

#include "qelv/domain/data_files.h"

const DataEntryForm::Design& frmDWFQ::design()
{
    static const Design d{.formName = formName,
                          .title = "中队或大队",
                          .clientWidth = 5775,
                          .clientHeight = 1080,
                          .centredOnOwner = true,
                          .fileName = dataFiles::enterprises,
                          .query = "select DanWeiFenQu from DanWeiFenQu Order by DanWeiFenQu",
                          .fields = {{"DanWeiFenQu", "中队或大队:", 60}}};
    return d;
}

frmDWFQ::frmDWFQ(QWidget* owner)
    : DataEntryForm(design(), owner)
{
    Form_Load();
}
