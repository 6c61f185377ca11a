bpm : 128.5;mt:x;sRoot:-13;data:N60:0|N-1,300:5|n60:-1|x|;data:n62:7
