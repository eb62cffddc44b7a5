# A device on its serial console, for the login scenario: it asks for a
# login name and a password, then answers one command at its shell prompt.
# The first argument is how many seconds it is silent before its login
# prompt; "silent" keeps it silent. What it read is left in device.txt.
delay=${1:-0}
if [ "$delay" = silent ]; then
  sleep 60
  exit 0
fi
sleep "$delay"
printf 'Device 7 console\nlogin: '
read -r name
# The password is not echoed.
stty -echo
printf 'Password: '
read -r password
printf '\n'
printf 'name=%s password=%s\n' "$name" "$password" > device.txt
if [ "$name" != alice ] || [ "$password" != tiger7 ]; then
  printf 'Login incorrect\n'
  sleep 60
  exit 1
fi
# The shell echoes what it reads itself, with its answer.
printf 'Last login: never\nalice@dev:~$ '
read -r command
printf 'command=%s\n' "$command" >> device.txt
case "$command" in
  uptime) answer=' 12:34:56 up 42 days, load average: 0.42' ;;
  *) answer="sh: $command: not found" ;;
esac
printf '%s\n%s\nalice@dev:~$ ' "$command" "$answer"
sleep 60
