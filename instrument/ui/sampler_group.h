#pragma once
// What the status panel's autosampler group shows and what its buttons do. The program keeps one
// autosampler (its state, queue and copies) whatever windows are open; the shell gives every
// panel this face of it, and the dialogs its buttons open.
#include <cstdint>
#include <functional>
#include <string>

#include "plat/core/text_id.h"

class QWidget;

namespace inst {

class SamplerGroup {
 public:
  virtual ~SamplerGroup() = default;

  // The texts of the group (UTF-8) and the captions of its start and wash buttons.
  struct Shown {
    std::string state, vial, injection, runTime;
    plat::TextId startCaption{0u}, washCaption{0u};
  };
  virtual Shown shown() const = 0;

  // "启动"/"停止" (2119): the queue goes out before the start; without a queue nothing is sent
  // and the panel says so.
  enum class Start { Started, Stopped, EmptyQueue, Ignored };
  virtual Start startStop() = 0;
  // "清洗" (1574).
  virtual void wash() = 0;
  // "设置" (1110), "方法" (1573), "参数" (1576): the sequence, method and parameter dialogs, modal
  // over `parent`.
  virtual void openSequence(QWidget* parent) = 0;
  virtual void openMethods(QWidget* parent) = 0;
  virtual void openParams(QWidget* parent) = 0;

  // Told after every change of what shown() gives.
  virtual int addListener(std::function<void()> f) = 0;
  virtual void removeListener(int id) = 0;
};

}  // namespace inst
