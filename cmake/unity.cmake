# Sources of the libraries that compile on their own in a unity build: each shares a name in its
# anonymous namespace (a `using C = ...Control`, a layout constant, a helper) with another source
# of its target, or holds a type of its anonymous namespace that GCC then sees used from a header.
# (The tests compile file by file: see kv_test.)
set(kv_unity_alone
  app/comm_settings_dlg.cpp app/zelo_oper_view.cpp display/ui/file_dialogs.cpp
  display/ui/import_data_dlg.cpp display/ui/moving_avg_dlg.cpp display/ui/noise_drift_dlg.cpp
  display/ui/open_multi_zelo_page.cpp display/ui/repeat_panel.cpp
  instcond/sampler_method_editor.cpp instcond/sampler_para_editor.cpp instcond/sampler_records.cpp
  instcond/sampler_sequence.cpp instcond/ui/cmc_oven_page.cpp instcond/ui/cmc_page.cpp
  instcond/ui/column_oven_dlg.cpp instcond/ui/extract_pump_page.cpp instcond/ui/program_page.cpp
  instcond/ui/pump_set_dlg.cpp instcond/ui/pump_wnd.cpp instcond/ui/sample_select_dlg.cpp
  instcond/ui/sampler_method_dlg.cpp instcond/ui/sampler_move_dlg.cpp
  instcond/ui/sampler_para_dlg.cpp instcond/ui/vu_inst_cond.cpp instcond/ui/vu_inst_page.cpp
  instcond/ui/vu_inst_page2.cpp instcond/wave_plot.cpp instrument/inst_commands.cpp
  instrument/solvent_settings.cpp instrument/status_commands.cpp instrument/ui/admin_pwd_dlg.cpp
  instrument/ui/alarm_log_dlg.cpp instrument/ui/change_admin_pwd_dlg.cpp
  instrument/ui/param_dialogs.cpp instrument/ui/set_vu_main_view.cpp instrument/ui/solvent_dlg.cpp
  methods/ui/component_page.cpp methods/ui/event_page.cpp methods/ui/integration_page.cpp
  methods/ui/quant_page.cpp plat/core/settings.cpp project/project_tree_model.cpp
  report/draw_inst_info.cpp report/draw_perform.cpp report/template_layout.cpp)
foreach(f IN LISTS kv_unity_alone)
  get_filename_component(dir ${PROJECT_SOURCE_DIR}/${f} DIRECTORY)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/${f} DIRECTORY ${dir}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
