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
// FilePrintPreview.
// False when cancelled or the printer failed.
bool printView(View& view, PrintMode mode);
// The page loop on a printer that is ready.
bool printViewOn(View& view, QPrinter& printer, PrintInfo& info);
// Prints into a PDF file (no printer needed).
bool printViewToPdf(View& view, const QString& path);

}  // namespace plat::ui
