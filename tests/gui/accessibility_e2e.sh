#!/usr/bin/env bash
# What a screen reader finds in the real program's window, read over AT-SPI from a private
# accessibility bus: every control shown, with its role and name, and where the focus is, on each
# page, after a successful and after a failed installation; the browse dialog, its refusal of a
# missing folder and its overwrite question in the program's language.
set -euo pipefail
SETUP=$1
SETUP_WITH_LARGE_PAYLOAD=$2  # the same program with one member of 512 MiB
HERE=$(dirname "$0")
source "$HERE/gui_lib.sh"
source "$HERE/accessibility_bus.sh"

BROWSE=(464 108)  # 按钮4, in the client area

# The view must match the expected lines, given on stdin, one for one; each expected line is a
# pattern, so [24]0 stands for 20 or 40.
expect_view() {  # expect_view WHAT
  local -a expected actual
  mapfile -t expected
  mapfile -t actual < <(screen_reader_view)
  local i
  for ((i = 0; i < ${#expected[@]} || i < ${#actual[@]}; i++)); do
    # shellcheck disable=SC2053
    [[ "${actual[i]-}" == ${expected[i]-} ]] && [ $i -lt ${#expected[@]} ] && continue
    fail "$1: line $((i + 1)) reads '${actual[i]-(nothing)}', expected '${expected[i]-(nothing)}'.
The whole view:
$(printf '%s\n' "${actual[@]}")"
  done
}

# A window of the program (a line without indentation in the view) and its labels and buttons,
# without indentation.
labels_and_buttons_of() {  # labels_and_buttons_of WINDOW_LINE
  local view
  view=$(screen_reader_view)
  awk -v window="$1" '
    /^[^ ]/ { inside = ($0 == window); if (inside) print; next }
    inside && /^ *(label|push button) / { sub(/^ */, ""); print }' <<<"$view"
}

start_xvfb
start_accessibility_bus
passed=0

# A successful installation, page by page, driven with the keyboard.
private_home
start_setup
expect_view "the welcome page" <<'VIEW'
dialog "Velomark V1.511 Setup"
  panel "安装向导"
    push button "下一步" focused
    label "欢迎来到"
    label "VelomarkV1.511"
    label "Setup"
    label "此向导将帮助您完成 Velomark 的安装。↵↵点击“下一步”进行下一步"
  image "Velomark 标志"
  push button "取消"
VIEW
key Return
expect_view "the installation location page" <<'VIEW'
dialog "Velomark V1.511 Setup"
  panel "安装向导"
    label "请选择安装位置："
    text "请选择安装位置：" focused
    push button "安装"
    label "至少需要10MB 的空间"
    push button "浏览…"
  image "Velomark 标志"
  push button "取消"
VIEW
key Return
wait_for_finished_page
expect_view "the finished page" <<'VIEW'
dialog "Velomark V1.511 Setup"
  panel "安装向导"
    label "您已成功安装"
    label "点击“完成”退出"
  image "Velomark 标志"
  push button "完成" focused
VIEW
# Enter still does nothing on this page; Space presses the focused button.
key Return
kill -0 "$APP_PID" 2>/dev/null || fail "Enter on the finished page ended the program"
key space
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Space on 完成 ended the program with $EXIT_CODE"
passed=$((passed + 1))

# A failed installation: the folder can't be created under a file.
private_home
touch "$WORK/a-file"
start_setup
key Return
wait_for_location_page
key ctrl+a
type_text "$WORK/a-file/Velomark"
key Return
wait_for_view_with '安装失败'
expect_view "the finished page after a failure" <<'VIEW'
dialog "Velomark V1.511 Setup"
  panel "安装向导"
    label "安装失败"
    label "点击“完成”退出"
  image "Velomark 标志"
  push button "完成" focused
VIEW
key Escape
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Esc on the failure page ended the program with $EXIT_CODE"
passed=$((passed + 1))

# The installing page, caught while a large member is extracted.
private_home
SETUP=$SETUP_WITH_LARGE_PAYLOAD start_setup
key Return
wait_for_location_page
xdotool key Return
expect_view "the installing page" <<'VIEW'
dialog "Velomark V1.511 Setup"
  panel "安装向导"
    label "正在安装"
    progress bar "正在安装" value=[24]0
  image "Velomark 标志"
  push button "取消" disabled
VIEW
key Escape
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Esc on the installing page ended the program with $EXIT_CODE"
passed=$((passed + 1))

# The browse dialog and its overwrite question read in Chinese, as the system's dialog does on a
# Chinese system.
private_home
touch "$HOME/existing"
start_setup
key Return
wait_for_location_page
click_at "${BROWSE[@]}"
sleep 0.5
dialog_view=$(labels_and_buttons_of 'dialog "另存为"')
expected_dialog_view='dialog "另存为"
label "查找范围："
push button "后退" disabled
push button "前进" disabled
push button "父目录"
push button "新建文件夹"
push button "列表视图"
push button "详情视图"
label "文件名称(N)："
push button "保存(S)"
push button "取消"
label "文件类型："'
[ "$dialog_view" = "$expected_dialog_view" ] || fail "the browse dialog reads:
$dialog_view"
key ctrl+a
type_text "$HOME/existing"
key Return
sleep 0.5
question_view=$(labels_and_buttons_of 'alert "另存为"')
expected_question_view='alert "另存为"
label "existing 已存在。↵您想要替换它吗？"
push button "是(Y)"
push button "否(N)" focused'
[ "$question_view" = "$expected_question_view" ] || fail "the overwrite question reads:
$question_view"
# Yes: the question and the dialog close, and the wizard's page is all there is. Where the focus
# is now depends on the window manager, of which there is none here.
key y
sleep 0.5
expect_view "the installation location page after the dialog" <<'VIEW'
dialog "Velomark V1.511 Setup"
  panel "安装向导"
    label "请选择安装位置："
    text "请选择安装位置："*
    push button "安装"*
    label "至少需要10MB 的空间"
    push button "浏览…"*
  image "Velomark 标志"
  push button "取消"*
VIEW
# A name in a folder that doesn't exist is refused with the toolkit's message, and the dialog
# stays open.
click_at "${BROWSE[@]}"
sleep 0.5
reopened_view=$(labels_and_buttons_of 'dialog "另存为"')
[ -n "$reopened_view" ] || fail "the browse dialog did not open again"
key ctrl+a
type_text "$HOME/missing/Velomark"
key Return
sleep 0.5
refusal_view=$(labels_and_buttons_of 'alert "另存为"')
expected_refusal_view="alert \"另存为\"
label \"$HOME/missing↵目录未找到。↵请检查指定的目录名是否正确。\"
push button \"确定\" focused"
[ "$refusal_view" = "$expected_refusal_view" ] || fail "the refusal of a missing folder reads:
$refusal_view"
key Return
sleep 0.5
[ "$(labels_and_buttons_of 'dialog "另存为"')" = "$reopened_view" ] ||
  fail "the browse dialog closed or changed after refusing a missing folder"
[ ! -e "$HOME/missing" ] || fail "the refused folder was created"
key Escape
sleep 0.5
# The dialog gone, and the wizard still there: a reader that finds no program finds no dialog
# either.
[ -z "$(labels_and_buttons_of 'dialog "另存为"')" ] || fail "Esc did not close the browse dialog"
[ -n "$(labels_and_buttons_of 'dialog "Velomark V1.511 Setup"')" ] ||
  fail "the wizard is gone after Esc in the browse dialog ($(program_state))"
key Escape
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Esc on the location page ended the program with $EXIT_CODE"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
