# The layers of the program and what each may include. A library sees its own headers and
# those of the libraries below it, never one above: check_layers.cmake enforces this at
# every build. Widget-free layers never include Qt.
#   <folder>|<folders it may include>|<may it include Qt: 0 or 1>
set(KV_LAYERS
  "plat/core|plat/core|0"
  "data|data,plat/core|0"
  "data/engine|data/engine,data,plat/core|0"
  "display|display,data/engine,data,plat/core|0"
  "methods|methods,data,plat/core|0"
  "audit|audit,plat/core|0"
  "results|results,display,data/engine,methods,audit,data,plat/core|0"
  "report|report,results,display,data/engine,methods,audit,data,plat/core|0"
  "instrument|instrument,data,plat/core|0"
  "project|project,data,plat/core|0"
  "sim|sim,instrument,data,plat/core|0"
  "instcond|instcond,instrument,data,plat/core|0"
  "plat/ui|plat/ui,plat/core|1"
  "workspace/ui|workspace/ui,data,plat/ui,plat/core|1"
  "instrument/ui|instrument/ui,instrument,data,plat/ui,plat/core|1"
  "display/ui|display/ui,display,data/engine,data,plat/ui,plat/core|1"
  "report/ui|report/ui,display/ui,report,results,data/engine,methods,audit,data,plat/ui,plat/core|1"
  "project/ui|project/ui,workspace/ui,project,instrument,data,plat/ui,plat/core|1"
  "methods/ui|methods/ui,workspace/ui,methods,data,plat/ui,plat/core|1"
  "instcond/ui|instcond/ui,instcond,instrument/ui,methods/ui,workspace/ui,display/ui,instrument,data,plat/ui,plat/core|1"
  "results/ui|results/ui,results,instcond/ui,instcond,methods/ui,workspace/ui,display/ui,display,data/engine,methods,audit,data,plat/ui,plat/core|1"
  "wizard/ui|wizard/ui,instcond/ui,instcond,methods/ui,workspace/ui,display/ui,methods,project,instrument,data,plat/ui,plat/core|1"
  "app|app,wizard/ui,results/ui,instcond/ui,instcond,instrument/ui,display/ui,display,report/ui,report,project/ui,methods/ui,workspace/ui,results,data/engine,methods,audit,data,instrument,project,plat/ui,plat/core|1"
)
