#pragma once
// Printing and print preview of views.
#include <QString>

class QPrinter;

namespace plat::ui {

class View;
struct PrintInfo;

enum class PrintMode { Dialog, Direct, Preview };

// Report page units (1/100 inch) of a length in millimetres, rounded: 201 mm -> 791.
int reportUnitsFromMm(int mm);

// FilePrint (print dialog), FilePrintDirect (no dialog; also every unattended print) or
// FilePrintPreview. Printing goes to the default printer, or into the PDF file that the
// environment variable KV7400_PRINT_FILE names (a station without a printer), without a dialog.
// False when cancelled, or when nothing was printed: no printer, or a printer that could not
// start or finish the job; each failure is said (a message, or the audit trail and stderr
// when nobody is at the screen).
bool printView(View& view, PrintMode mode);
// A4 paper in the orientation of the view's pages (PrintInfo::orientation), as every print,
// preview and PDF file of a view is set up.
void setUpPrinter(QPrinter& printer, const PrintInfo& info);
// The page loop on a printer that is ready; false when the job did not start or finish.
bool printViewOn(View& view, QPrinter& printer, PrintInfo& info);
// Prints into a PDF file (no printer needed).
bool printViewToPdf(View& view, const QString& path);

}  // namespace plat::ui
